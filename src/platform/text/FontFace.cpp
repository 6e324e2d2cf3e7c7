/*
 * Builds one font at one pixel height from a FreeType face. The constructor opens and validates
 * the face, then ReadMetrics derives the cell metrics and m_scale, the pixels per font unit.
 * Glyphs load lazily and are cached: Load calls LoadGlyph, which picks this face or a fallback
 * face, and LoadFrom then reads the unscaled outline, applies synthetic bold or italic, computes
 * ABC widths and walks the outline through PathBuilder into a GlyphPath. Path copies the cached
 * outline and can add an underline band, so the cache itself never changes. The m_glyphs map keeps
 * Glyph references stable across later insertions.
 */
#include "platform/text/FontFace.h"

#include "platform/text/FallbackFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pestrol {
namespace {

// The cell a height of 0 or less stands for.
constexpr std::int32_t kDefaultCellHeight = 16;

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Ascent and descent in font units: the Windows metrics of the OS/2 table, which decide
// a Windows cell, else the horizontal header's.
struct VerticalExtent {
    double ascent;
    double descent;
    double Total() const { return ascent + descent; }
};

// Sources are tried in order: the OS/2 Windows ascent and descent when their sum is positive, then
// FreeType's ascender and descender, then an 80/20 split of the em. The descender is negative,
// which is why it is negated. An OS/2 table whose version is 0xFFFF is skipped.
VerticalExtent ExtentOf(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        return {double(os2->usWinAscent), double(os2->usWinDescent)};
    if (face->ascender - face->descender > 0)
        return {double(face->ascender), double(-face->descender)};
    return {face->units_per_EM * 0.8, face->units_per_EM * 0.2};
}

// The result is the hhea line gap minus the amount by which the Windows extent exceeds the hhea
// extent, scaled and clamped at 0. For example, hhea 1800/-400 with a gap of 100 against a Windows
// total of 2400 gives 100 - 200, which clamps to 0. A Windows total of 2200 gives 100 units.
std::int32_t ExternalLeading(FT_Face face, const VerticalExtent& extent, double scale)
{
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (!hhea)
        return 0;
    const double hheaExtent = double(hhea->Ascender) - double(hhea->Descender);
    return std::max(0, Round((hhea->Line_Gap - (extent.Total() - hheaExtent)) * scale));
}

// Walks a FreeType outline in font units into a path in cell pixels.
struct PathBuilder {
    GlyphPath& path;
    double scale;
    // This is the y of the baseline in cell pixels, which is the font's descent.
    double baseline;
    // This flag marks a contour that has started but not yet been closed.
    bool open = false;

    PathPoint At(const FT_Vector* v) const
    {
        return {double(v->x) * scale, double(v->y) * scale + baseline};
    }
    static PathBuilder& Of(void* user) { return *static_cast<PathBuilder*>(user); }

    // FreeType reports no contour ends, so each new contour first closes the previous one.
    // Decompose closes the last one.
    static int MoveTo(const FT_Vector* to, void* user)
    {
        PathBuilder& b = Of(user);
        b.Close();
        b.path.MoveTo(b.At(to));
        b.open = true;
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        PathBuilder& b = Of(user);
        b.path.LineTo(b.At(to));
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        PathBuilder& b = Of(user);
        b.path.Curve3(b.At(control), b.At(to));
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        PathBuilder& b = Of(user);
        b.path.Curve4(b.At(c1), b.At(c2), b.At(to));
        return 0;
    }
    void Close()
    {
        if (open)
            path.ClosePolygon();
        open = false;
    }
};

bool Decompose(FT_Outline& outline, PathBuilder& builder)
{
    // A shift and delta of 0 keep the coordinates in font units, which At then scales.
    const FT_Outline_Funcs funcs{&PathBuilder::MoveTo, &PathBuilder::LineTo,
                                 &PathBuilder::ConicTo, &PathBuilder::CubicTo, 0, 0};
    if (FT_Outline_Decompose(&outline, &funcs, &builder) != 0)
        return false;
    builder.Close();
    return true;
}

AbcWidths WidthsOf(FT_Outline& outline, double advanceUnits, double scale)
{
    AbcWidths w;
    const std::int32_t advance = Round(advanceUnits * scale);
    FT_BBox box{};
    if (outline.n_points > 0 && FT_Outline_Get_BBox(&outline, &box) == 0 && box.xMax > box.xMin) {
        w.a = static_cast<std::int32_t>(std::floor(box.xMin * scale));
        w.b = static_cast<std::uint32_t>(std::ceil(box.xMax * scale) - w.a);
    }
    w.c = advance - w.a - static_cast<std::int32_t>(w.b);
    return w;
}

// The outline's outer contours run clockwise in TrueType faces and the other way round
// in PostScript ones; added shapes must run the same way or they cut holes.
bool FillsClockwise(FT_Outline& outline)
{
    return FT_Outline_Get_Orientation(&outline) != FT_ORIENTATION_POSTSCRIPT;
}

// Bold or italic that the font file lacks, made from the regular outline.
void Synthesise(const FontSource& source, FT_Face face, FT_Outline& outline, double& advanceUnits)
{
    if (source.embolden) {
        // With an em of 2048, integer division gives a strength of 85 units, which is also added
        // to the advance.
        const FT_Pos strength = face->units_per_EM / 24;
        FT_Outline_Embolden(&outline, strength);
        advanceUnits += double(strength);
    }
    if (source.slant != 0) {
        // The FT_Matrix fields are xx, xy, yx and yy in 16.16 fixed point, so x' = x + slant * y
        // and points above the baseline lean right. A slant of 0.2 becomes 13107.
        FT_Matrix shear{0x10000, FT_Fixed(std::lround(source.slant * 0x10000)), 0, 0x10000};
        FT_Outline_Transform(&outline, &shear);
    }
}

}  // namespace

FontFace::FontFace(std::shared_ptr<FT_LibraryRec_> library, FontSource source,
                   std::int32_t height, bool bold, bool italic,
                   std::shared_ptr<FallbackFaces> fallbacks)
    : m_library(std::move(library)), m_fallbacks(std::move(fallbacks)), m_source(std::move(source))
{
    // Throwing from the constructor skips the destructor, so the face opened on the next failure
    // path is freed before that throw.
    if (FT_New_Face(m_library.get(), m_source.file.c_str(), m_source.index, &m_face) != 0)
        throw std::runtime_error("cannot open font " + m_source.file);
    if (!FT_IS_SCALABLE(m_face) || m_face->units_per_EM == 0) {
        FT_Done_Face(m_face);
        throw std::runtime_error("font has no outlines: " + m_source.file);
    }
    // The Unicode charmap lets FT_Get_Char_Index take wchar_t values as code points.
    FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
    ReadMetrics(height, bold, italic);
}

FontFace::~FontFace() { FT_Done_Face(m_face); }

// The cell is the height asked for, as Windows maps a positive height; the descent is the
// face's share of it, rounded, and the ascent the rest.
void FontFace::ReadMetrics(std::int32_t height, bool bold, bool italic)
{
    const VerticalExtent extent = ExtentOf(m_face);
    const double em = m_face->units_per_EM;
    TextMetrics& m = m_metrics;
    // For example, a height of 20 with an extent of 1900 + 500 and an em of 2048 gives a scale of
    // 1/120. That makes descent round(4.17) = 4, ascent 16 and internalLeading 20 - round(17.07) =
    // 3.
    m.height = height > 0 ? height : kDefaultCellHeight;
    m_scale = m.height / extent.Total();
    m.descent = Round(extent.descent * m_scale);
    m.ascent = m.height - m.descent;
    m.internalLeading = m.height - Round(em * m_scale);
    m.externalLeading = ExternalLeading(m_face, extent, m_scale);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    // Advance(L'x') loads a glyph using m_scale, height and descent, so this line must stay after
    // those are set.
    m.aveCharWidth = os2 && os2->version != 0xFFFF ? Round(os2->xAvgCharWidth * m_scale)
                                                   : Advance(L'x');
    m.maxCharWidth = Round(m_face->max_advance_width * m_scale);
    m.weight = bold ? 700 : 400;
    m.italic = italic;
}

AbcWidths FontFace::CharWidths(wchar_t ch) { return Load(ch).widths; }

GlyphPath FontFace::Path(wchar_t ch, bool underline)
{
    // The map node is stable, and the copy below keeps the underline out of the cache.
    const Glyph& glyph = Load(ch);
    GlyphPath path = glyph.path;
    if (underline && !path.outlineFailed) {
        const double descent = m_metrics.descent;
        // The band runs from descent/15 up to descent/2, just under the baseline at y = descent.
        // It runs the same way as the glyph's contours, so the non-zero fill does not cut holes; a
        // failed glyph stays empty.
        path.AddRectangle(0, descent / 15, path.advance, descent * 0.5, glyph.clockwise);
    }
    return path;
}

const FontFace::Glyph& FontFace::Load(wchar_t ch)
{
    auto it = m_glyphs.find(ch);
    if (it == m_glyphs.end())
        it = m_glyphs.emplace(ch, LoadGlyph(ch)).first;
    return it->second;
}

FontFace::Glyph FontFace::LoadGlyph(wchar_t ch)
{
    // Index 0 is the face's missing-glyph placeholder.
    const FT_UInt index = FT_Get_Char_Index(m_face, static_cast<FT_ULong>(ch));
    if (index == 0 && m_fallbacks)
        if (FT_Face other = m_fallbacks->FaceFor(static_cast<char32_t>(ch)))
            return LoadFrom(other, FT_Get_Char_Index(other, static_cast<FT_ULong>(ch)),
                            m_scale * m_face->units_per_EM / other->units_per_EM);
    // With no fallback, index 0 reaches LoadFrom, which keeps the placeholder's advance but blanks
    // its path.
    return LoadFrom(m_face, index, m_scale);
}

FontFace::Glyph FontFace::LoadFrom(FT_Face face, FT_UInt index, double scale)
{
    Glyph glyph;
    glyph.path.cellHeight = m_metrics.height;
    // FT_LOAD_NO_SCALE keeps the outline and metrics in font units unhinted, so all scaling
    // happens here.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        glyph.path.outlineFailed = true;
        return glyph;
    }
    FT_Outline& outline = face->glyph->outline;
    double advanceUnits = double(face->glyph->metrics.horiAdvance);
    // Synthesis uses this face's source even for a fallback glyph, and derives its strength from
    // the loading face's em.
    Synthesise(m_source, face, outline, advanceUnits);
    glyph.widths = WidthsOf(outline, advanceUnits, scale);
    glyph.path.advance = glyph.widths.Advance();
    // Orientation is read before decomposition; Path uses it to run the underline the same way.
    glyph.clockwise = FillsClockwise(outline);
    // A character no face has gets only the face's placeholder: it stays invisible.
    PathBuilder builder{glyph.path, scale, double(m_metrics.descent)};
    if (index == 0 || !Decompose(outline, builder)) {
        // The whole path is reset because a failed Decompose may have written part of it.
        glyph.path = GlyphPath{};
        glyph.path.cellHeight = m_metrics.height;
        glyph.path.advance = glyph.widths.Advance();
        glyph.path.outlineFailed = true;
    }
    return glyph;
}

}  // namespace pestrol
