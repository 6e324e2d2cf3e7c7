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

// The pages as a PDF file of their own size; false with the reason when it cannot be written.
bool WritePdf(const std::vector<Page>& pages, const std::string& path, std::string& error);

// The page scaled by `scale` (pixels per point) and moved up by `scrollY` pixels, drawn
// over white into 32-bit ARGB pixels of the given size and row pitch in bytes.
void DrawPagePixels(const Page& page, double scale, double scrollY, std::uint32_t* pixels,
    int width, int height, int pitch);

}  // namespace pestrol
