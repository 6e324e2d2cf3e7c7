/*
 * Plain integer point, size and half-open rectangle types with value arithmetic.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace pestrol {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// Left and top inclusive, right and bottom exclusive; a control's rectangle is in its
// parent dialog's coordinates.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    // Zero or negative width or height counts as empty.
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(std::int32_t x, std::int32_t y) const
    {
        // Half-open: {0,0,10,10} holds (9,9) but not (10,0).
        return x >= left && x < right && y >= top && y < bottom;
    }
    // Moves all four edges, so width and height stay.
    constexpr Rect Offset(std::int32_t dx, std::int32_t dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // A negative d shrinks the rectangle on every side.
    constexpr Rect Inflate(std::int32_t d) const { return {left - d, top - d, right + d, bottom + d}; }
    constexpr Rect Intersect(const Rect& o) const
    {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        // Disjoint rectangles give the all-zero Rect: {0,0,5,5} and {10,10,20,20} meet as
        // {10,10,5,5}, which is empty.
        return r.IsEmpty() ? Rect{} : r;
    }
    // The smallest rectangle holding both.
    constexpr Rect BoundingWith(const Rect& o) const
    {
        // Empty rectangles are not skipped: a Rect{} pulls the result out to the origin.
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace pestrol
