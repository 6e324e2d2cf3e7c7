/*
 * Checks that the exercise's start screen, shown on displays larger and smaller than its 800×600
 * back buffer, draws its wrapped description as if the text had been rasterised directly at the
 * display's scale. The reference picture is built by hiding the description, capturing the
 * background, and then drawing each character with a font face opened at the scaled height. Each
 * character goes at the cell the caption's layout gives it, mapped through the letterbox. The
 * tests compare the two pictures over the description box with a structural similarity score and
 * repeat this after resizing the window. One test also reads each letter of a word back by nearest
 * squared luminance difference.
 */
#include "gfx/IMResourceManager.h"
#include "gfx/OutputImage.h"
#include "gui/IMStaticPictureBase.h"
#include "platform/text/FontEngine.h"
#include "platform/text/GlyphRasteriser.h"
#include "platform/base/Utf8.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenTestSupport.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace pestrol::test {
namespace {

// Where the description caption sits in the layout. Character rects are relative to its top-left
// corner, and Letterbox maps the box to display pixels.
constexpr Rect kDescriptionBox { 119, 187, 712, 423 };
// The unscaled font height of the description. The direct face is opened at this height times the
// display scale, rounded; at a scale of 1.5 this gives 27.
constexpr std::int32_t kDescriptionHeight = 18;

// The test parameter: the window size and a label used in test names and snapshot file names.
// PrintTo makes gtest print only the label.
struct Display {
    Size size;
    const char* name;
    friend void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }
};

// Characters rasterised straight from the font at the display's scale, laid over a picture
// at the places the screen's layout gives them (in whole pixels of the display).
class DirectText {
public:
    explicit DirectText(float scale)
        : m_face(FontEngine().OpenFace(
              L"Arial", std::int32_t(std::lround(kDescriptionHeight * scale)), false, false))
    {
    }
    void Draw(OutputImage& image, wchar_t ch, Point at, const Rect& clip) const
    {
        // Rasterises the glyph into a cell one advance wide (at least one pixel, so a zero-advance
        // glyph still gets a buffer) and one line high, with a row stride of width*4 bytes.
        const GlyphPath path = m_face->Path(ch, false);
        const int width = std::max(path.advance, 1);
        const int height = m_face->Metrics().height;
        std::vector<Colour> cell(std::size_t(width) * height);
        RasteriseGlyph(path, kCaptionColour, 0, { cell.data(), width, height, width * 4 });
        // Only pixels inside the clip rect are blended, so glyph cells that overhang the
        // description box are cut at its edge.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (clip.Contains(at.x + x, at.y + y))
                    Over(image.At(at.x + x, at.y + y), cell[std::size_t(y) * width + x]);
    }
    int CellHeight() const { return m_face->Metrics().height; }

private:
    // Source-over blend with alpha 0..255, rounded to nearest, leaving the result opaque. For
    // example, red 255 at alpha 128 over black gives (255*128+127)/255 = 128.
    static void Over(Colour& below, Colour top)
    {
        const int a = AlphaOf(top);
        auto mix = [a](int t, int b) { return (t * a + b * (255 - a) + 127) / 255; };
        below = MakeColour(0xFF, std::uint8_t(mix(RedOf(top), RedOf(below))), std::uint8_t(mix(GreenOf(top), GreenOf(below))),
            std::uint8_t(mix(BlueOf(top), BlueOf(below))));
    }

    std::unique_ptr<FontFace> m_face;
};

// Depth-first search through every layer for the first caption with word wrap on; the test takes
// this caption as the description. Returns null if there is none.
IMCaption* WrappedCaption(IMDialog* dialog)
{
    for (const auto& [layer, list] : dialog->Children())
        for (IMControl* child : list) {
            if (auto* caption = dynamic_cast<IMCaption*>(child); caption && caption->wordWrap)
                return caption;
            if (auto* inner = dynamic_cast<IMDialog*>(child))
                if (IMCaption* found = WrappedCaption(inner))
                    return found;
        }
    return nullptr;
}

// The start screen with the exercise's own description on a display of another size.
class ScaledStartScreen : public ScreensTest, public ::testing::WithParamInterface<Display> {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        ShowExerciseStartScreen();
        // The display size is applied after the start screen is shown. The letterbox is computed
        // for the same size so that CellOf and Map agree with what is drawn.
        ShowOnDisplay(Handle(), GetParam().size);
        m_box = Letterbox::Of(GetParam().size);
        m_description = WrappedCaption(TopScreen());
        ASSERT_NE(m_description, nullptr);
    }
    SDL_Window* Handle() { return Window().Native().Handle(); }

    // Runs a pass so pending changes take effect, then draws the whole window inside one
    // resource-manager frame. The output is read back from the SDL window at display size before
    // the frame ends.
    OutputImage Capture()
    {
        IMResourceManager& manager = *ResourceManager();
        Pass();
        manager.BeginFrame();
        Window().HandleDraw(IMEvent(&Window(), code::kDraw));
        OutputImage image = ReadOutput(Handle());
        manager.EndFrame();
        return image;
    }
    // The screen without its description.
    OutputImage Background()
    {
        // Hiding only the caption leaves the rest of the picture as Capture draws it, so the
        // reference differs from the screen only by how the text is drawn.
        m_description->Hide();
        OutputImage image = Capture();
        m_description->Show();
        return image;
    }
    // Where the glyph's cell starts on the display.
    Point CellOf(std::int32_t index) const
    {
        // The character rect is in layout pixels inside the box. Adding the box origin and mapping
        // through the letterbox gives the display pixel where the scaled glyph starts.
        const Rect r = m_description->GetCharRect(index);
        return { m_box.X(float(kDescriptionBox.left + r.left)),
            m_box.Y(float(kDescriptionBox.top + r.top)) };
    }
    // The description's characters rasterised directly at the display's scale.
    OutputImage Direct(OutputImage image)
    {
        const DirectText text(m_box.scale);
        const Rect clip = m_box.Map(kDescriptionBox);
        const std::wstring chars = m_description->GetText();
        // Newlines and characters whose rect is empty are not drawn.
        for (std::size_t i = 0; i < chars.size(); ++i)
            if (chars[i] != L'\n' && !m_description->GetCharRect(std::int32_t(i)).IsEmpty())
                text.Draw(image, chars[i], CellOf(std::int32_t(i)), clip);
        return image;
    }
    std::string Name() const { return GetParam().name; }

    Letterbox m_box;
    IMCaption* m_description = nullptr;
};

TEST_P(ScaledStartScreen, DescriptionLooksLikeTextRasterisedAtTheDisplaysSize)
{
    // Fills the name field before capturing. Only the description box is scored, and both pictures
    // are written for inspection.
    Type(L"Ли Мэй 李梅 ليلى ნინო Արամ דוד 😀");
    const OutputImage shown = Capture();
    const OutputImage direct = Direct(Background());
    shown.Write(SnapshotFolder() / ("start-" + Name() + ".png"));
    direct.Write(SnapshotFolder() / ("start-" + Name() + "-direct-text.png"));
    // The score over the mapped box must reach 0.9 for the test to pass.
    const double similarity = StructuralSimilarity(shown, direct, m_box.Map(kDescriptionBox));
    std::printf("description at %s: structural similarity %.3f\n", Name().c_str(), similarity);
    EXPECT_GE(similarity, 0.9);
}

// Sums, over the area, the squared difference in weighted luminance between two pictures, so a
// smaller value means more alike. It picks the candidate letter whose direct drawing best matches
// the screen.
double SquaredDifference(const OutputImage& a, const OutputImage& b, const Rect& area)
{
    const auto luminance = [](Colour c) {
        return 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
    };
    double sum = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const double d = luminance(a.At(x, y)) - luminance(b.At(x, y));
            sum += d * d;
        }
    return sum;
}

// The display changes size under the running program: the text is drawn again for the
// new scale, without the device being opened anew.
TEST_P(ScaledStartScreen, FollowsTheDisplayToAnotherSize)
{
    Capture();
    // Switches to the other size: 640 wide goes to 1024×768, and any other width goes to 640×480.
    const Size other = GetParam().size.width == 640 ? Size { 1024, 768 } : Size { 640, 480 };
    SDL_SetWindowSize(Handle(), other.width, other.height);
    // Pumping lets SDL deliver the resize. The letterbox is recomputed for the new size, while the
    // back buffer must stay 800×600.
    SDL_PumpEvents();
    m_box = Letterbox::Of(other);
    EXPECT_EQ(ResourceManager()->GetBackBufferSize(), (Size { 800, 600 }));
    const OutputImage shown = Capture();
    ASSERT_EQ(shown.width, other.width);
    const OutputImage direct = Direct(Background());
    const double similarity = StructuralSimilarity(shown, direct, m_box.Map(kDescriptionBox));
    std::printf("description after a change to %dx%d: structural similarity %.3f\n", other.width,
        other.height, similarity);
    EXPECT_GE(similarity, 0.9);
}

// Each letter of a word, cut from the screen, is nearest to its own letter drawn directly
// (among the word's letters and the «с» that a faint «е» turns into).
TEST_P(ScaledStartScreen, EveryLetterOfAWordStaysDistinct)
{
    const std::wstring word = L"позволяет";
    const std::wstring candidates = L"позвлетяс";
    const std::size_t start = m_description->GetText().find(word);
    ASSERT_NE(start, std::wstring::npos);
    const OutputImage shown = Capture();
    const OutputImage background = Background();
    const DirectText text(m_box.scale);
    const Rect clip = m_box.Map(kDescriptionBox);
    std::wstring read;
    for (std::size_t k = 0; k < word.size(); ++k) {
        const std::int32_t index = std::int32_t(start + k);
        const Point at = CellOf(index);
        const Rect r = m_description->GetCharRect(index);
        // The compared cell starts where the glyph is drawn. It spans the character's layout width
        // times the scale, rounded up, and the face's line height.
        const Rect cell { at.x, at.y, at.x + int(std::ceil(r.Width() * m_box.scale)),
            at.y + text.CellHeight() };
        double best = std::numeric_limits<double>::max();
        wchar_t nearest = 0;
        for (wchar_t c : candidates) {
            // Each candidate is drawn on a fresh copy of the background, so earlier candidates do
            // not pile up in the picture.
            OutputImage drawn = background;
            text.Draw(drawn, c, at, clip);
            const double distance = SquaredDifference(shown, drawn, cell);
            // The comparison is strict, so on a tie the earlier candidate in the list is kept.
            if (distance < best) {
                best = distance;
                nearest = c;
            }
        }
        read += nearest;
    }
    std::printf("«позволяет» at %s reads as «%s»\n", Name().c_str(), ToUtf8(read).c_str());
    EXPECT_EQ(read, word);
}

// Two displays, one larger and one smaller than the layout. Test names become at1920x1080 and
// at640x480.
INSTANTIATE_TEST_SUITE_P(Displays, ScaledStartScreen,
    ::testing::Values(Display { { 1920, 1080 }, "1920x1080" }, Display { { 640, 480 }, "640x480" }),
    [](const auto& info) { return std::string("at") + info.param.name; });

} // namespace
} // namespace pestrol::test
