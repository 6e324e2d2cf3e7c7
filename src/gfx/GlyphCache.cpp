/*
 * Builds a font on first request, keeps it for the life of the cache, and turns single characters
 * into pixel images. GetFont searches the stored records by face, height, bold and italic, and
 * only then opens a face through a font engine that is created lazily. Rasterise first scales the
 * height and the requested size for the output scale. It then asks GetFont for the matching font,
 * takes the character's outline, and fills a newly sized image with RasteriseGlyph.
 */
#include "gfx/GlyphCache.h"

#include "platform/base/DebugTrace.h"
#include "platform/text/FontEngine.h"
#include "platform/text/GlyphRasteriser.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pestrol {

GlyphCache::GlyphCache() = default;
GlyphCache::~GlyphCache() = default;

int GlyphCache::GetFont(
    std::wstring_view face, std::int32_t height, bool bold, bool italic, bool underline)
{
    // Underline is not compared, so an underlined and a plain request share one record, and the
    // record keeps the underline flag of whichever request came first.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const FontRecord& f = m_fonts[i];
        if (f.face == face && f.height == height && f.bold == bold && f.italic == italic)
            return static_cast<int>(i);
    }
    try {
        if (!m_engine && !m_engineFailed)
            m_engine = std::make_unique<FontEngine>();
        if (!m_engine)
            return -1;
        m_fonts.push_back({ std::wstring(face), height, bold, italic, underline,
            m_engine->OpenFace(face, height, bold, italic) });
    } catch (const std::runtime_error& e) {
        // A throw from the engine constructor leaves m_engine null, which marks the engine as
        // failed so later calls return -1 without trying again. A throw from OpenFace leaves the
        // engine in place, so the next request tries again.
        m_engineFailed = !m_engine;
        DebugTrace(L"Fonts: " + FromUtf8(e.what()) + L"\n");
        return -1;
    }
    return static_cast<int>(m_fonts.size() - 1);
}

FontFace* GlyphCache::Font(int index)
{
    if (index < 0 || index >= FontCount())
        return nullptr;
    return m_fonts[index].font.get();
}

namespace {

// The cell a height of 0 or less stands for.
constexpr std::int32_t kDefaultHeight = 16;

std::int32_t ScaledHeight(std::int32_t height, float scale)
{
    // At scale 1 the height passes through unchanged, even when it is 0 or less. Otherwise a
    // height of 10 at scale 1.25 gives lround(12.5) = 13, and a height of 0 at scale 1.5 becomes
    // 16 × 1.5 = 24.
    return scale == 1 ? height
                      : std::max(1, std::int32_t(std::lround((height > 0 ? height : kDefaultHeight) * scale)));
}

std::optional<Size> ScaledSize(std::optional<Size> size, float scale)
{
    if (!size || scale == 1)
        return size;
    // The small subtraction stops float error from adding a pixel to an exact product: 8 × 1.5
    // gives ceil(11.999) = 12. A product that falls between pixels still rounds up: 10 × 1.25
    // gives ceil(12.499) = 13.
    return Size { std::int32_t(std::ceil(size->width * scale - 1e-3f)),
        std::int32_t(std::lround(size->height * scale)) };
}

} // namespace

DecodedImage GlyphCache::Rasterise(wchar_t ch, std::optional<Size> size, Colour text,
    std::int32_t height, std::wstring_view face, bool italic, bool bold, bool underline,
    Colour background, float scale)
{
    height = ScaledHeight(height, scale);
    size = ScaledSize(size, scale);
    FontFace* font = Font(GetFont(face, height, bold, italic, underline));
    GlyphPath path;
    if (font != nullptr)
        path = font->Path(ch, underline);
    else
        path.outlineFailed = true;
    DecodedImage image;
    // With no size given, the cell is the glyph's advance by the font's height; when no font could
    // be had, the scaled height stands in.
    const Size cell = size.value_or(Size { path.advance, font ? font->Metrics().height : height });
    image.width = std::clamp(cell.width, 1, kMaxImageSide);
    image.height = std::clamp(cell.height, 1, kMaxImageSide);
    image.pixels.resize(std::size_t(image.width) * image.height);
    // The pixel buffer is handed over with its width, its height and width * 4 as its pitch.
    RasteriseGlyph(path, text, background,
        { image.pixels.data(), image.width, image.height, image.width * 4 });
    return image;
}

} // namespace pestrol
