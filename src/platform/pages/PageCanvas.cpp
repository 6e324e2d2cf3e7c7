/*
 * Turns the item lists of pages into drawings through cairo, with Pango laying out each text, and
 * measures texts the same way. Layout builds one Pango layout at 72 units per inch with hinting
 * off; it serves both measuring and the three Draw overloads, which DrawItems picks per item with
 * std::visit. WritePdf sends every page through DrawItems to a PDF surface, while DrawPageStrip
 * and DrawPageOver do it into caller-owned pixels through PixelCanvas, placing pages by
 * PageStripTops and PageStripLeft so hit tests can reuse the same positions.
 */
#include "platform/pages/PageCanvas.h"

#include "platform/base/Utf8.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace pestrol {
namespace {

// At 72 dpi a font point is one layout unit, and so one page point.
constexpr double kPointsPerInch = 72;

void SetColour(cairo_t* cr, Colour colour)
{
    // Channels scale from 0..255 to 0..1: kOpaqueBlack gives 0, 0, 0, 1.
    cairo_set_source_rgba(cr, RedOf(colour) / 255.0, GreenOf(colour) / 255.0,
        BlueOf(colour) / 255.0, AlphaOf(colour) / 255.0);
}

// One unhinted text layout in points, whatever surface it ends on.
struct Layout {
    PangoLayout* layout = nullptr;

    Layout(cairo_t* cr, std::wstring_view text, double points, bool bold)
    {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, kPointsPerInch);
        cairo_font_options_t* options = cairo_font_options_create();
        // No hinting, so glyph widths do not snap to pixels and a measured text wraps as it will
        // when drawn at any scale.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        // Measuring passes no cairo context; drawing matches the Pango context to the cairo
        // context's transformation and target.
        if (cr != nullptr)
            pango_cairo_update_context(cr, context);
        layout = pango_layout_new(context);
        g_object_unref(context);
        PangoFontDescription* font = pango_font_description_from_string("Sans");
        // Sizes are in 1/PANGO_SCALE points: 10 points is 10240.
        pango_font_description_set_size(font, static_cast<int>(points * PANGO_SCALE));
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, font);
        // Alignment follows the page, not the text: an Arabic name in a left column stays left.
        pango_layout_set_auto_dir(layout, FALSE);
        pango_font_description_free(font);
        const std::string utf8 = ToUtf8(text);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    }
    ~Layout() { g_object_unref(layout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // A width of 0 or less leaves the layout unbounded: one line per paragraph, neither wrapped
    // nor shortened.
    void Fit(double width, bool oneLine)
    {
        if (width <= 0)
            return;
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // Ellipsizing keeps one line and ends it with an ellipsis; word-char wrap breaks inside a
        // word only when that word alone is too wide.
        if (oneLine)
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        else
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }

    TextExtent Extent() const
    {
        int width = 0;
        int height = 0;
        pango_layout_get_size(layout, &width, &height);
        return { static_cast<double>(width) / PANGO_SCALE, static_cast<double>(height) / PANGO_SCALE };
    }
};

PangoAlignment AlignmentOf(PageText::Align align)
{
    switch (align) {
    case PageText::Align::Centre:
        return PANGO_ALIGN_CENTER;
    case PageText::Align::Right:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

void Draw(cairo_t* cr, const PageBox& box)
{
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    // Both steps keep the path so fill and frame share it; the frame straddles the edge by half
    // its line width.
    if (AlphaOf(box.fill) != 0) {
        SetColour(cr, box.fill);
        cairo_fill_preserve(cr);
    }
    if (AlphaOf(box.stroke) != 0) {
        SetColour(cr, box.stroke);
        cairo_set_line_width(cr, box.lineWidth);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

void Draw(cairo_t* cr, const PageLine& line)
{
    SetColour(cr, line.colour);
    cairo_set_line_width(cr, line.lineWidth);
    cairo_move_to(cr, line.x1, line.y1);
    cairo_line_to(cr, line.x2, line.y2);
    cairo_stroke(cr);
}

void Draw(cairo_t* cr, const PageText& text)
{
    Layout layout(cr, text.text, text.points, text.bold);
    layout.Fit(text.width, text.oneLine);
    pango_layout_set_alignment(layout.layout, AlignmentOf(text.align));
    SetColour(cr, text.colour);
    // The layout's top left goes to (x, y), so y is the top of the first line.
    cairo_move_to(cr, text.x, text.y);
    pango_cairo_show_layout(cr, layout.layout);
}

void DrawItems(cairo_t* cr, const Page& page)
{
    for (const PageItem& item : page.items)
        std::visit([cr](const auto& shape) { Draw(cr, shape); }, item);
}

}  // namespace

TextExtent MeasureText(std::wstring_view text, double points, bool bold, double wrapWidth)
{
    // A wrapWidth of 0 measures the text on one line, unwrapped.
    Layout layout(nullptr, text, points, bold);
    layout.Fit(wrapWidth, false);
    return layout.Extent();
}

FontMetrics SansMetrics(double points)
{
    Layout layout(nullptr, L"", points, false);
    PangoContext* context = pango_layout_get_context(layout.layout);
    PangoFontMetrics* metrics = pango_context_get_metrics(context,
        pango_layout_get_font_description(layout.layout), pango_language_from_string("ru"));
    const FontMetrics result {
        static_cast<double>(pango_font_metrics_get_height(metrics)) / PANGO_SCALE,
        static_cast<double>(pango_font_metrics_get_approximate_char_width(metrics)) / PANGO_SCALE,
    };
    pango_font_metrics_unref(metrics);
    return result;
}

bool WritePdf(const std::vector<Page>& pages, const std::string& path, std::string& error)
{
    const Page first = pages.empty() ? Page {} : pages.front();
    // The first page's size opens the surface; each page resets it before its own drawing.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), first.width, first.height);
    cairo_t* cr = cairo_create(surface);
    for (const Page& page : pages) {
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        DrawItems(cr, page);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Cairo errors stick to the surface, so one status check after finishing covers creation,
    // drawing and writing.
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

std::vector<double> PageStripTops(const std::vector<Page>& pages, double scale, double gap)
{
    // Two pages 595 high at scale 1 and gap 10 give {10, 615, 1220}; the last is the strip's
    // height, and no pages give just {gap}.
    std::vector<double> tops { gap };
    for (const Page& page : pages)
        tops.push_back(tops.back() + page.height * scale + gap);
    return tops;
}

namespace {

// Cairo drawing into 32-bit ARGB pixels the caller owns.
class PixelCanvas {
public:
    PixelCanvas(std::uint32_t* pixels, int width, int height, int pitch)
        : m_surface(cairo_image_surface_create_for_data(
              reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, pitch))
        , m_cr(cairo_create(m_surface))
    {
    }
    ~PixelCanvas()
    {
        // Flushed after the context is gone, so every drawing is in the caller's pixels before the
        // surface goes.
        cairo_destroy(m_cr);
        cairo_surface_flush(m_surface);
        cairo_surface_destroy(m_surface);
    }
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    // The page's items at (left, top) pixels, `scale` pixels per point, on its own colour.
    void DrawPage(const Page& page, double scale, double left, double top, Colour background)
    {
        cairo_save(m_cr);
        // Whole-pixel offsets keep page edges sharp; hit tests must round the same way.
        cairo_translate(m_cr, std::round(left), std::round(top));
        cairo_scale(m_cr, scale, scale);
        cairo_rectangle(m_cr, 0, 0, page.width, page.height);
        SetColour(m_cr, background);
        // A background of 0 is fully transparent and leaves the pixels as they were.
        cairo_fill(m_cr);
        DrawItems(m_cr, page);
        cairo_restore(m_cr);
    }

    cairo_t* Context() const { return m_cr; }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

}  // namespace

void DrawPageStrip(const std::vector<Page>& pages, double scale, double gap, double scrollY,
    std::uint32_t* pixels, int width, int height, int pitch)
{
    PixelCanvas canvas(pixels, width, height, pitch);
    // Grey shows around and between the pages.
    SetColour(canvas.Context(), 0xFF808080);
    cairo_paint(canvas.Context());
    const std::vector<double> tops = PageStripTops(pages, scale, gap);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const double top = tops[i] - scrollY;
        const double bottom = top + pages[i].height * scale;
        // Pages wholly above or below the view are skipped: at height 600, a page from -700 to
        // -100 is.
        if (bottom < 0 || top > height)
            continue;
        canvas.DrawPage(pages[i], scale, PageStripLeft(pages[i], scale, width), top, kWhite);
    }
}

double PageStripLeft(const Page& page, double scale, int width)
{
    // Centred while it fits: width 1000 and an 842-point page at scale 1 give 79; a wider page is
    // pinned at 0 and cut on the right.
    return std::max(0.0, (width - page.width * scale) / 2);
}

void DrawPageOver(const Page& page, double scale, double left, double top, bool dimBehind,
    std::uint32_t* pixels, int width, int height, int pitch)
{
    PixelCanvas canvas(pixels, width, height, pitch);
    if (dimBehind) {
        // 45% black over everything drawn so far.
        cairo_set_source_rgba(canvas.Context(), 0, 0, 0, 0.45);
        cairo_paint(canvas.Context());
    }
    canvas.DrawPage(page, scale, left, top, 0);
}

}  // namespace pestrol
