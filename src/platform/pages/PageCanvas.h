#pragma once

// Pages drawn with cairo, their texts laid out with Pango (fontconfig finds a face for every
// script a name may be in; the shaping joins Arabic and orders it right to left). Metrics
// are not hinted, so a text wraps and shortens alike on screen and on paper.

#include "platform/pages/Page.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// The width and height in points a text takes on one line, or wrapped within `width`.
struct TextExtent {
    double width = 0;
    double height = 0;
};
TextExtent MeasureText(std::wstring_view text, double points, bool bold, double wrapWidth = 0);

// The sans face's line height (ascent and descent) and average character width, in points.
struct FontMetrics {
    double lineHeight = 0;
    double averageCharWidth = 0;
};
FontMetrics SansMetrics(double points);

// The pages as a PDF file of their own size; false with the reason when it cannot be written.
bool WritePdf(const std::vector<Page>& pages, const std::string& path, std::string& error);

// The pages one below the other, `gap` pixels apart, scaled by `scale` (pixels per point)
// and moved up by `scrollY` pixels, drawn into 32-bit ARGB pixels of the given size and row
// pitch in bytes. Only the pages in sight are drawn.
void DrawPageStrip(const std::vector<Page>& pages, double scale, double gap, double scrollY,
    std::uint32_t* pixels, int width, int height, int pitch);

// Where a page of the strip begins from the left, in pixels: in the middle of `width`.
double PageStripLeft(const Page& page, double scale, int width);

// One page over what the pixels already show, its top left corner at (left, top) pixels,
// without a background of its own (its items give it one); with `dimBehind`, what was
// there is darkened first, as under a dialog.
void DrawPageOver(const Page& page, double scale, double left, double top, bool dimBehind,
    std::uint32_t* pixels, int width, int height, int pitch);

// Where each page of the strip begins, in pixels, and (last) the strip's whole height.
std::vector<double> PageStripTops(const std::vector<Page>& pages, double scale, double gap);

}  // namespace pestrol
