#pragma once

#include "platform/base/Rect.h"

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

} // namespace pestrol
