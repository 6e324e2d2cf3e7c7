#pragma once

#include "platform/base/Colour.h"
#include "platform/base/Rect.h"

#include <vector>

struct SDL_Window;

namespace pestrol::test {

// What a display has been sent of the window's surface: this test binary takes SDL's
// SDL_UpdateWindowSurface and SDL_UpdateWindowSurfaceRects for its own (passing each call
// on to SDL), notes the rectangles of every present and copies their pixels into a picture
// of the display, as an X server or a remote viewer keeps it. One window at a time.
class PresentedDisplay {
public:
    // Forgets the presents and the display's picture.
    static void Reset();
    // The rectangles of each present since Reset, in window pixels; a whole-window present
    // is one rectangle of the window's size.
    static const std::vector<std::vector<Rect>>& Presents();
    // The display's picture of `area`, row by row, opaque ARGB; kNeverPresented where
    // nothing was presented since the window last took another size.
    static std::vector<Colour> Pixels(const Rect& area);
    static Size DisplaySize();

    static constexpr Colour kNeverPresented = 0x00FF00FFu;
};

// The window's surface as drawn so far, presented or not, as opaque ARGB (the whole of
// it, `size` pixels).
std::vector<Colour> WindowSurfacePixels(SDL_Window* window, Size& size);

} // namespace pestrol::test
