#include "platform/window/PresentRects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace pestrol {

namespace {

// Pixels a join may add without need: about what one more rectangle costs a display in
// requests and bookkeeping.
constexpr std::int64_t kJoinSlack = 256;
// Changes are looked for in bands of this many rows; changes in a band less than this many
// columns apart are sent as one.
constexpr int kBandRows = 8;
constexpr int kGapColumns = 16;

std::int64_t AreaOf(const Rect& r)
{
    return r.IsEmpty() ? 0 : std::int64_t(r.Width()) * r.Height();
}

// Pixels that joining `a` and `b` into their bounding rectangle adds to what is sent: negative
// where they overlap more than the join adds.
std::int64_t JoinCost(const Rect& a, const Rect& b)
{
    return AreaOf(a.BoundingWith(b)) - AreaOf(a) - AreaOf(b);
}

} // namespace

Rect OutwardToPixels(const Rect& logical, float scale)
{
    return { int(std::floor(logical.left * scale)), int(std::floor(logical.top * scale)),
        int(std::ceil(logical.right * scale)), int(std::ceil(logical.bottom * scale)) };
}

std::vector<Rect> PresentRects(std::span<const Rect> areas, float scale, const Rect& picture)
{
    std::vector<Rect> rects;
    for (const Rect& area : areas) {
        const Rect pixels
            = OutwardToPixels(area, scale).Offset(picture.left, picture.top).Intersect(picture);
        if (!pixels.IsEmpty())
            rects.push_back(pixels);
    }
    return JoinRects(std::move(rects));
}

std::vector<Rect> JoinRects(std::vector<Rect> rects)
{
    // Overlapping rectangles are joined first (no pixel is sent twice), then the cheapest joins.
    while (rects.size() > 1) {
        std::size_t first = 0, second = 1;
        std::pair<bool, std::int64_t> best { true, std::numeric_limits<std::int64_t>::max() };
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const std::pair<bool, std::int64_t> join {
                    rects[i].Intersect(rects[j]).IsEmpty(), JoinCost(rects[i], rects[j]) };
                if (join < best) {
                    best = join;
                    first = i;
                    second = j;
                }
            }
        const bool apart = best.first;
        if (apart && best.second > kJoinSlack && rects.size() <= kMaxPresentRects)
            break;
        rects[first] = rects[first].BoundingWith(rects[second]);
        rects.erase(rects.begin() + std::ptrdiff_t(second));
    }
    return rects;
}

std::vector<Rect> ChangedRects(const Rect& area, PixelRows now, PixelRows shown)
{
    std::vector<Rect> changed;
    // A run right under one of the same columns continues it (the side of an outline).
    const auto add = [&](const Rect& run) {
        for (Rect& above : changed)
            if (above.left == run.left && above.right == run.right && above.bottom == run.top) {
                above.bottom = run.bottom;
                return;
            }
        changed.push_back(run);
    };
    std::vector<bool> columns(std::size_t(std::max(area.Width(), 0)));
    for (int top = area.top; top < area.bottom; top += kBandRows) {
        const int bottom = std::min(top + kBandRows, area.bottom);
        std::fill(columns.begin(), columns.end(), false);
        int first = bottom, last = top - 1;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* a = now.pixels + std::ptrdiff_t(y) * now.pitch;
            const std::uint32_t* b = shown.pixels + std::ptrdiff_t(y) * shown.pitch;
            for (int x = area.left; x < area.right; ++x)
                if (a[x] != b[x]) {
                    columns[std::size_t(x - area.left)] = true;
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        }
        if (last < first)
            continue;
        // Runs of changed columns, joined across gaps narrower than kGapColumns.
        int runStart = -1, runEnd = -1;
        for (int x = 0; x < area.Width(); ++x) {
            if (!columns[std::size_t(x)])
                continue;
            if (runStart >= 0 && x - runEnd >= kGapColumns) {
                add({ area.left + runStart, first, area.left + runEnd, last + 1 });
                runStart = -1;
            }
            if (runStart < 0)
                runStart = x;
            runEnd = x + 1;
        }
        if (runStart >= 0)
            add({ area.left + runStart, first, area.left + runEnd, last + 1 });
    }
    return changed;
}

} // namespace pestrol
