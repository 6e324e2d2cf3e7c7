#pragma once

#include "platform/base/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pestrol {

// A logical rectangle in output pixels at `scale`, rounded outward to whole pixels: every
// pixel it touches.
Rect OutwardToPixels(const Rect& logical, float scale);

// At most this many rectangles go to the display for one frame.
inline constexpr std::size_t kMaxPresentRects = 8;

// The window pixels to send to the display for the parts of the logical picture drawn anew:
// each area scaled by `scale` outward to whole pixels (as drawing is clipped), placed in the
// letterboxed `picture` (window pixels) and cut to it. Rectangles that overlap, or whose
// bounding rectangle adds only a few pixels, become one (no pixel is sent twice), and the
// cheapest to join are joined until at most kMaxPresentRects are left: a display handles a
// few rectangles, not hundreds.
std::vector<Rect> PresentRects(std::span<const Rect> areas, float scale, const Rect& picture);

// Joins rectangles as PresentRects does.
std::vector<Rect> JoinRects(std::vector<Rect> rects);

// 32-bit pixels, row by row, `pitch` pixels apart.
struct PixelRows {
    const std::uint32_t* pixels;
    int pitch;
};

// The parts of `area` where `now` differs from `shown` (the same pixels as the display
// last got them), as rectangles in bands of a few rows, apart where a band's changes lie
// apart, and continued down where the next band changes in the same columns: a drawn area
// often changes only in part (an outline shown, a letter typed), and the display needs
// only that. Not joined otherwise.
std::vector<Rect> ChangedRects(const Rect& area, PixelRows now, PixelRows shown);

} // namespace pestrol
