/*
 * Checks text drawing from face lookup through to pixels. FontEngine maps a face name to an
 * installed font file. FontFace gives cell metrics, ABC widths and glyph outlines scaled to a cell
 * of the requested pixel height, and RasteriseGlyph fills a pixel buffer from such an outline. An
 * outline is a list of commands with a parallel list of points, y measured up from the cell's
 * bottom, so the baseline lies at the descent. Every test shares one engine, and the expected
 * numbers rest on the Liberation Sans files that Arial resolves to.
 */
#include "platform/text/FontEngine.h"
#include "platform/text/GlyphRasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pestrol {
namespace {

const FontEngine& Engine()
{
    // Built on first use and shared by every test in the run.
    static const FontEngine engine;
    return engine;
}

std::unique_ptr<FontFace> Arial(std::int32_t height, bool bold = false, bool italic = false)
{
    // Each call opens a new face that the caller owns.
    return Engine().OpenFace(L"Arial", height, bold, italic);
}

std::size_t CountOf(const GlyphPath& path, PathCommand command)
{
    return std::count(path.Commands().begin(), path.Commands().end(), command);
}

// Lengths of the runs of one command in a path.
std::vector<std::size_t> RunsOf(const GlyphPath& path, PathCommand command)
{
    std::vector<std::size_t> runs;
    // A run ends at a different command or at the end of the path. For example, MoveTo, Curve3,
    // Curve3, MoveTo, Curve3 gives Curve3 runs of 2 and 1.
    std::size_t run = 0;
    for (PathCommand c : path.Commands()) {
        if (c == command) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    // Closes a run that is still open when the commands end.
    if (run)
        runs.push_back(run);
    return runs;
}

// The points that carry a position (a polygon's end carries none).
std::vector<PathPoint> PointsOf(const GlyphPath& path)
{
    std::vector<PathPoint> points;
    for (std::size_t i = 0; i < path.Commands().size(); ++i)
        if (path.Commands()[i] != PathCommand::EndPolygon)
            points.push_back(path.Points()[i]);
    return points;
}

// Pixel heights used for screen text.
const std::int32_t kScreenHeights[] = {14, 16, 18, 20, 21, 24, 25};
// Cyrillic with Ё and Й, guillemets, Latin letters with descenders, and punctuation.
const std::wstring kSample = L"Выберите принтер: Пол Тренажер «Пестроль» ЁёЙй AWjfgq,.!";

TEST(FontEngine, ArialResolvesToLiberationSansInEveryStyle)
{
    struct Case {
        bool bold, italic;
        const char* file;
    };
    const Case cases[] = {{false, false, "LiberationSans-Regular"},
                          {true, false, "LiberationSans-Bold"},
                          {false, true, "LiberationSans-Italic"},
                          {true, true, "LiberationSans-BoldItalic"}};
    for (const Case& c : cases) {
        const FontSource s = Engine().Resolve(L"Arial", c.bold, c.italic);
        EXPECT_EQ(s.family, "Liberation Sans");
        // A real file exists for each style, so no bold or slant has to be synthesised.
        EXPECT_NE(s.file.find(c.file), std::string::npos) << s.file;
        EXPECT_FALSE(s.embolden);
        EXPECT_EQ(s.slant, 0);
    }
}

TEST(FontEngine, AnUnknownFaceNameStillGivesASansFaceWithCyrillic)
{
    for (const wchar_t* name : {L"Шрифт, которого нет", L"", L"NoSuchFace 123"}) {
        // An empty name and names that no font has must still open a face of the requested height.
        auto face = Engine().OpenFace(name, 18, false, false);
        EXPECT_FALSE(face->Source().family.empty());
        EXPECT_EQ(face->Metrics().height, 18);
        const GlyphPath path = face->Path(L'Ж', false);
        EXPECT_FALSE(path.outlineFailed);
        EXPECT_GT(CountOf(path, PathCommand::MoveTo), 0u);
    }
}

TEST(FontFace, CellHeightIsExactlyTheRequestedHeight)
{
    for (bool bold : {false, true}) {
        for (std::int32_t h : kScreenHeights) {
            auto face = Arial(h, bold);
            const TextMetrics& m = face->Metrics();
            EXPECT_EQ(m.height, h) << h << " bold " << bold;
            // Worked example: at 24 pixels the descent is round(24 × 434 / 2288) = round(4.55) =
            // 5, which leaves an ascent of 19.
            EXPECT_EQ(m.ascent + m.descent, h);
            // Liberation Sans: winAscent 1854, winDescent 434.
            EXPECT_EQ(m.descent, std::lround(h * 434.0 / 2288.0)) << h;
            EXPECT_GT(m.internalLeading, 0);
            EXPECT_EQ(m.weight, bold ? 700 : 400);
            // The outline reports the same cell height as the metrics.
            EXPECT_EQ(face->Path(L'Й', false).cellHeight, h);
        }
    }
}

// The descent is rounded to whole pixels, so the lowest and highest ink of the face may
// pass the cell's edges by less than half a pixel.
TEST(FontFace, GlyphsStayInsideTheirCell)
{
    for (std::int32_t h : kScreenHeights) {
        auto face = Arial(h);
        for (wchar_t ch : kSample) {
            for (const PathPoint& p : PointsOf(face->Path(ch, false))) {
                EXPECT_GE(p.y, -0.5) << int(ch) << " at " << h;
                EXPECT_LE(p.y, h + 0.5) << int(ch) << " at " << h;
            }
        }
    }
}

TEST(FontFace, BaselineLiesAtTheDescent)
{
    auto face = Arial(24);
    double bottom = 1e9;
    // Н has no descender, so its lowest point marks the baseline.
    for (const PathPoint& p : PointsOf(face->Path(L'Н', false)))
        bottom = std::min(bottom, p.y);
    EXPECT_NEAR(bottom, face->Metrics().descent, 1e-9);
}

TEST(FontFace, AbcWidthsSumToTheAdvance)
{
    for (bool bold : {false, true}) {
        for (std::int32_t h : kScreenHeights) {
            auto face = Arial(h, bold);
            for (wchar_t ch : kSample) {
                const AbcWidths w = face->CharWidths(ch);
                const GlyphPath path = face->Path(ch, false);
                // b is converted so the sum is compared as a signed number, like Advance.
                EXPECT_EQ(w.a + std::int32_t(w.b) + w.c, face->Advance(ch));
                EXPECT_EQ(path.advance, face->Advance(ch));
                EXPECT_GT(face->Advance(ch), 0) << int(ch);
                // Only the space has no ink, and so no black box.
                if (ch != L' ') {
                    EXPECT_GT(w.b, 0u) << int(ch) << " at " << h;
                }
            }
        }
    }
}

TEST(FontFace, InkLiesWithinTheBlackBox)
{
    auto face = Arial(20);
    for (wchar_t ch : std::wstring(L"ПолЁWjf«")) {
        const AbcWidths w = face->CharWidths(ch);
        for (const PathPoint& p : PointsOf(face->Path(ch, false))) {
            // Every drawn point lies between a and a + b, allowing for floating-point error.
            EXPECT_GE(p.x, w.a - 1e-9) << int(ch);
            EXPECT_LE(p.x, w.a + double(w.b) + 1e-9) << int(ch);
        }
    }
}

TEST(FontFace, BoldIsWiderThanRegular)
{
    auto regular = Arial(16), bold = Arial(16, true);
    std::int32_t r = 0, b = 0;
    for (wchar_t ch : kSample) {
        r += regular->Advance(ch);
        b += bold->Advance(ch);
    }
    EXPECT_GT(b, r);
}

TEST(FontFace, ASpaceHasNoInkAndTheSpacesAdvance)
{
    for (std::int32_t h : kScreenHeights) {
        auto face = Arial(h);
        const AbcWidths w = face->CharWidths(L' ');
        EXPECT_EQ(w.b, 0u);
        // Liberation Sans: the space is 569 units wide.
        EXPECT_EQ(w.Advance(), std::lround(569.0 * h / 2288.0)) << h;
        const GlyphPath path = face->Path(L' ', false);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_FALSE(path.outlineFailed);
        EXPECT_EQ(path.advance, w.Advance());
    }
}

TEST(FontFace, CyrillicGlyphsHaveOutlinesAndInk)
{
    struct Case {
        wchar_t ch;
        std::size_t contours;
    };
    // П one contour, о and Ё's dots add their own.
    const Case cases[] = {{L'П', 1}, {L'о', 2}, {L'л', 1}, {L'Ё', 3}, {L'ё', 4}, {L'Й', 2}};
    auto face = Arial(16);
    for (const Case& c : cases) {
        const GlyphPath path = face->Path(c.ch, false);
        EXPECT_FALSE(path.outlineFailed);
        EXPECT_EQ(CountOf(path, PathCommand::MoveTo), c.contours) << int(c.ch);
        EXPECT_EQ(CountOf(path, PathCommand::EndPolygon), c.contours) << int(c.ch);
        EXPECT_GT(face->CharWidths(c.ch).b, 0u);
    }
}

TEST(FontFace, TrueTypeCurvesComeAsQuadraticPairs)
{
    auto face = Arial(16);
    for (wchar_t ch : std::wstring(L"оСOQ@ё")) {
        const GlyphPath path = face->Path(ch, false);
        // Quadratic segments come as a control point and an end point, so every Curve3 run has
        // even length.
        EXPECT_EQ(CountOf(path, PathCommand::Curve4), 0u);
        EXPECT_GT(CountOf(path, PathCommand::Curve3), 0u) << int(ch);
        for (std::size_t run : RunsOf(path, PathCommand::Curve3))
            EXPECT_EQ(run % 2, 0u) << int(ch);
    }
}

TEST(FontFace, PostScriptCurvesComeAsCubicTriples)
{
    auto face = Engine().OpenFace(L"Nimbus Sans", 16, false, false);
    // Skipped unless the face resolved to an .otf file. Its cubic segments come as two control
    // points and an end point, so runs come in threes.
    if (face->Source().file.find(".otf") == std::string::npos)
        GTEST_SKIP() << "no CFF face installed: " << face->Source().file;
    const GlyphPath path = face->Path(L'О', false);
    EXPECT_EQ(CountOf(path, PathCommand::Curve3), 0u);
    EXPECT_GT(CountOf(path, PathCommand::Curve4), 0u);
    for (std::size_t run : RunsOf(path, PathCommand::Curve4))
        EXPECT_EQ(run % 3, 0u);
}

TEST(FontFace, UnderlineAddsABandBelowTheBaselineAndNothingElse)
{
    auto face = Arial(21);
    const double descent = face->Metrics().descent;
    for (wchar_t ch : std::wstring(L"Пр ")) {
        const GlyphPath plain = face->Path(ch, false);
        const GlyphPath underlined = face->Path(ch, true);
        EXPECT_EQ(underlined.advance, plain.advance);
        EXPECT_EQ(underlined.cellHeight, plain.cellHeight);
        // The underline adds four corner points plus the EndPolygon that closes them. The glyph's
        // own points come first, unchanged.
        ASSERT_EQ(underlined.Commands().size(), plain.Commands().size() + 5);
        EXPECT_TRUE(std::equal(plain.Points().begin(), plain.Points().end(),
                               underlined.Points().begin()));
        // The four corners, leaving out the closing entry.
        const auto band = std::vector<PathPoint>(underlined.Points().end() - 5,
                                                 underlined.Points().end() - 1);
        for (const PathPoint& p : band) {
            EXPECT_TRUE(p.x == 0 || p.x == plain.advance);
            // The band spans the whole advance, from a fifteenth of the descent to half of it
            // above the cell's bottom. At 21 pixels the descent is 4, so the band runs from 0.27
            // to 2.
            EXPECT_TRUE(p.y == descent / 15 || p.y == descent * 0.5);
        }
    }
}

// A private character of the last plane: no face of the system has it, neither the text's
// own nor any fallback.
constexpr wchar_t kInNoFace = L'\U0010FFFD';

TEST(FontFace, ACharacterNoFaceHasKeepsItsPlaceButDrawsNothing)
{
    auto face = Arial(16);
    const GlyphPath path = face->Path(kInNoFace, true);
    // The path is requested underlined yet stays empty, because a failed glyph gets no underline.
    // Its advance and cell height are still reported.
    EXPECT_TRUE(path.outlineFailed);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(path.cellHeight, 16);
    EXPECT_EQ(path.advance, face->Advance(kInNoFace));
}

// A character the face lacks is drawn from another face, on the same baseline and at the
// same em size: a Chinese character stands on the baseline of the Latin text beside it
// and is about as tall as a capital.
TEST(FontFace, ACharacterTheFaceLacksComesFromAnotherFaceOnTheSameBaseline)
{
    auto face = Arial(32);
    const GlyphPath latin = face->Path(L'H', false);
    const GlyphPath chinese = face->Path(L'\u738B', false);  // 王
    ASSERT_FALSE(chinese.outlineFailed);
    ASSERT_FALSE(chinese.IsEmpty());
    auto extent = [](const GlyphPath& p) {
        double low = 1e9, high = -1e9;
        for (const PathPoint& point : p.Points())
            if (point != PathPoint{}) {
                low = std::min(low, point.y);
                high = std::max(high, point.y);
            }
        return std::pair{low, high};
    };
    const auto [latinLow, latinHigh] = extent(latin);
    const auto [chineseLow, chineseHigh] = extent(chinese);
    // At 32 pixels the Latin bottom is the baseline. The Chinese glyph must sit within 4 pixels of
    // it and match the capital's height within 6.
    EXPECT_NEAR(latinLow, face->Metrics().descent, 0.5);
    EXPECT_NEAR(chineseLow, latinLow, 4.0);
    EXPECT_NEAR(chineseHigh - chineseLow, latinHigh - latinLow, 6.0);
    EXPECT_GT(chinese.advance, face->Advance(L'H'));
}

// A glyph image drawn into a buffer wider than the image, as a power-of-two texture is.
struct Image {
    // Fills the whole buffer first, so any pixel still holding this value was never written.
    static constexpr std::uint32_t kUntouched = 0x12345678;
    std::int32_t width, height, stride;
    std::vector<std::uint32_t> pixels;

    // Five spare columns on each row and two spare rows below the image catch any write outside
    // it.
    Image(std::int32_t w, std::int32_t h) : width(w), height(h), stride(w + 5)
    {
        pixels.assign(std::size_t(stride) * (h + 2), kUntouched);
    }
    // The target's stride is in bytes, four per pixel.
    PixelTarget Target() { return {pixels.data(), width, height, stride * 4}; }
    std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels[y * stride + x]; }
};

Image Draw(FontFace& face, wchar_t ch, bool underline, Colour text, Colour background)
{
    const GlyphPath path = face.Path(ch, underline);
    // The image is exactly one advance wide and one cell high.
    Image image(path.advance, path.cellHeight);
    RasteriseGlyph(path, text, background, image.Target());
    return image;
}

// The low 24 bits hold the colour, and the top byte, here zero, is the part read as alpha.
constexpr Colour kTransparentGrey = 0x00AFAFAF;

TEST(GlyphRasteriser, EdgesKeepTheTextColourOverATransparentBackground)
{
    auto face = Arial(24);
    for (Colour text : {0xFF2060A0u, 0xFF000000u, 0xFFFFFFFFu, 0x80C01010u}) {
        const Image image = Draw(*face, L'Ж', false, text, kTransparentGrey);
        int solid = 0, edge = 0;
        for (std::int32_t y = 0; y < image.height; ++y) {
            for (std::int32_t x = 0; x < image.width; ++x) {
                const Colour p = image.At(x, y);
                // Untouched background is skipped, so only pixels the glyph changed are checked.
                if (p == kTransparentGrey)
                    continue;
                // Over a transparent background the colour bits stay the text's own, and only the
                // alpha falls at the edges.
                ASSERT_EQ(p & 0xFFFFFF, text & 0xFFFFFF) << x << "," << y;
                ASSERT_LE(AlphaOf(p), AlphaOf(text));
                // Counts a pixel as solid when it has the text's full alpha, and as an edge
                // otherwise.
                ++(AlphaOf(p) == AlphaOf(text) ? solid : edge);
            }
        }
        // More than 20 of each shows both a filled body and soft edges.
        EXPECT_GT(solid, 20);
        EXPECT_GT(edge, 20);
    }
}

TEST(GlyphRasteriser, OverAnOpaqueBackgroundEdgesBlend)
{
    auto face = Arial(24);
    const Image image = Draw(*face, L'О', false, kOpaqueBlack, kWhite);
    int grey = 0;
    // Walks the padding too, skipping the untouched entries there.
    for (std::uint32_t p : image.pixels) {
        if (p == Image::kUntouched)
            continue;
        ASSERT_EQ(AlphaOf(p), 255);
        ASSERT_TRUE(RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p));
        // Black over white mixes to greys at the edges.
        grey += RedOf(p) != 0 && RedOf(p) != 255;
    }
    EXPECT_GT(grey, 20);
}

TEST(GlyphRasteriser, TheStemIsOpaqueAndSitsOnTheBaseline)
{
    auto face = Arial(24);
    const Image image = Draw(*face, L'Н', false, 0xFF102030, kTransparentGrey);
    const AbcWidths w = face->CharWidths(L'Н');
    const std::int32_t stem = w.a + 1;  // the left stem is about 2.5 pixels wide
    // Rows count from the top, so the baseline row is the cell height minus the descent: 24 − 5 =
    // 19, with ink in row 18 and none in row 19.
    const std::int32_t baselineRow = image.height - face->Metrics().descent;
    EXPECT_EQ(image.At(stem, image.height / 2), 0xFF102030u);
    EXPECT_EQ(image.At(stem, baselineRow - 1), 0xFF102030u);
    EXPECT_EQ(image.At(stem, baselineRow), kTransparentGrey);
}

TEST(GlyphRasteriser, DrawsOnlyInsideTheImage)
{
    auto face = Arial(25, true);
    const Image image = Draw(*face, L'W', true, 0xFF000000, kTransparentGrey);
    for (std::int32_t y = 0; y < image.height + 2; ++y) {
        for (std::int32_t x = 0; x < image.stride; ++x) {
            const bool inside = x < image.width && y < image.height;
            // Every pixel, padding included, must be touched exactly when it lies inside the
            // image.
            EXPECT_EQ(image.At(x, y) == Image::kUntouched, !inside) << x << "," << y;
        }
    }
}

TEST(GlyphRasteriser, TheUnderlineCoversDescendersWithoutHoles)
{
    auto face = Arial(24);
    const Image image = Draw(*face, L'р', true, 0xFF000000, kTransparentGrey);
    const double descent = face->Metrics().descent;
    // Rows wholly inside the band, counted from the top.
    const auto top = std::int32_t(image.height - std::floor(descent * 0.5));
    // At 24 pixels the descent is 5, so top = 24 − floor(2.5) = 22 and bottom = 24 − ceil(0.33) =
    // 23, which leaves only row 22 to check.
    const auto bottom = std::int32_t(image.height - std::ceil(descent / 15));
    ASSERT_LT(top, bottom);
    // Only the inner columns must be fully inked.
    for (std::int32_t y = top; y < bottom; ++y)
        for (std::int32_t x = 1; x + 1 < image.width; ++x)
            EXPECT_EQ(image.At(x, y), 0xFF000000u) << x << "," << y;
}

TEST(GlyphRasteriser, EmptyAndFailedGlyphsAreBackgroundOnly)
{
    auto face = Arial(16);
    // A failed outline stays empty even underlined.
    for (auto [ch, underline] : {std::pair{L' ', false}, std::pair{kInNoFace, true}}) {
        const Image image = Draw(*face, ch, underline, 0xFF000000, kTransparentGrey);
        for (std::int32_t y = 0; y < image.height; ++y)
            for (std::int32_t x = 0; x < image.width; ++x)
                EXPECT_EQ(image.At(x, y), kTransparentGrey);
    }
}

}  // namespace
}  // namespace pestrol
