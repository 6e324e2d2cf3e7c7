/*
 * Takes over SDL's two window-surface present calls for the test binary. Each call goes on to
 * SDL's own function, found through dlsym with RTLD_NEXT. When SDL returns 0, the presented
 * rectangles are clipped to the surface and noted as one present, and their pixels are copied as
 * ARGB into a single process-wide Display. PresentedDisplay's static methods read that shared
 * state, and Reset clears it between tests. The picture goes back to kNeverPresented whenever the
 * surface size changes, so a pixel keeps its colour only through presents at the current size.
 */
#include "platform/window/PresentedDisplay.h"

#include <SDL.h>
#include <dlfcn.h>

#include <span>

namespace pestrol::test {

namespace {

// Shared record: size is the surface size last seen, pixels holds size.width × size.height colours
// row by row, and presents holds one clipped rectangle list per successful present.
struct Display {
    Size size;
    std::vector<Colour> pixels;
    std::vector<std::vector<Rect>> presents;
};

// A function-local static is built on its first call, so every caller shares one Display without
// depending on the order in which files are initialised.
Display& TheDisplay()
{
    static Display display;
    return display;
}

std::vector<Colour> SurfacePixels(SDL_Surface* surface, const Rect& area)
{
    std::vector<Colour> pixels(std::size_t(area.Width()) * area.Height());
    // from points at the area's first byte: rows step by pitch, which can be wider than width ×
    // bytes per pixel, and columns step by BytesPerPixel, so the area must lie inside the surface.
    const auto* from = static_cast<const std::uint8_t*>(surface->pixels)
        + std::ptrdiff_t(area.top) * surface->pitch + std::ptrdiff_t(area.left) * surface->format->BytesPerPixel;
    // The destination pitch is Width() * 4 because ARGB8888 takes four bytes a pixel and the
    // vector rows have no padding.
    SDL_ConvertPixels(area.Width(), area.Height(), surface->format->format, from, surface->pitch,
        SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.Width() * 4);
    return pixels;
}

// The window's pixels in `rects` copied to the display, as SDL has just sent them.
void Record(SDL_Window* window, std::span<const Rect> rects)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // Without a surface nothing is noted, not even an empty present.
    if (surface == nullptr)
        return;
    Display& display = TheDisplay();
    const Size size { surface->w, surface->h };
    // A new size discards the whole picture, so after a resize Pixels gives kNeverPresented until
    // those pixels are presented again.
    if (display.size != size) {
        display.size = size;
        display.pixels.assign(std::size_t(size.width) * size.height, PresentedDisplay::kNeverPresented);
    }
    std::vector<Rect> noted;
    for (const Rect& r : rects) {
        // Clipping to the surface turns, say, {-5, 590, 20, 610} on 800 × 600 into {0, 590, 20,
        // 600}; a rectangle wholly outside is left out of the present.
        const Rect area = r.Intersect({ 0, 0, size.width, size.height });
        if (area.IsEmpty())
            continue;
        noted.push_back(area);
        const std::vector<Colour> pixels = SurfacePixels(surface, area);
        for (int y = 0; y < area.Height(); ++y)
            std::copy_n(pixels.begin() + std::ptrdiff_t(y) * area.Width(), area.Width(),
                display.pixels.begin() + std::ptrdiff_t(area.top + y) * size.width + area.left);
    }
    // The present is noted even if every rectangle was clipped away, as an empty list.
    display.presents.push_back(std::move(noted));
}

template <class Function> Function* Real(const char* name)
{
    // RTLD_NEXT finds the next definition after this binary's own, which is SDL's, so the
    // replacements below can call through without calling themselves.
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

void PresentedDisplay::Reset()
{
    TheDisplay() = {};
}

const std::vector<std::vector<Rect>>& PresentedDisplay::Presents()
{
    return TheDisplay().presents;
}

std::vector<Colour> PresentedDisplay::Pixels(const Rect& area)
{
    const Display& display = TheDisplay();
    // Points outside the display, negative ones included, keep kNeverPresented instead of reading
    // outside the picture.
    std::vector<Colour> pixels(std::size_t(area.Width()) * area.Height(), kNeverPresented);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (x >= 0 && y >= 0 && x < display.size.width && y < display.size.height)
                pixels[std::size_t(y - area.top) * area.Width() + (x - area.left)]
                    = display.pixels[std::size_t(y) * display.size.width + x];
    return pixels;
}

Size PresentedDisplay::DisplaySize()
{
    return TheDisplay().size;
}

std::vector<Colour> WindowSurfacePixels(SDL_Window* window, Size& size)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        // The size is cleared too, so a missing surface reads as 0 × 0 with no pixels.
        size = {};
        return {};
    }
    size = { surface->w, surface->h };
    return SurfacePixels(surface, { 0, 0, size.width, size.height });
}

} // namespace pestrol::test

// Taken from SDL for the whole test binary: each present is passed on, then noted.
extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    // Looked up once, on the first call, and kept in the static for later calls.
    static auto* real = pestrol::test::Real<int(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real(window);
    int w = 0, h = 0;
    // A whole-window present is noted as one rectangle of the window's pixel size, which Record
    // still clips to the surface.
    SDL_GetWindowSizeInPixels(window, &w, &h);
    const pestrol::Rect whole { 0, 0, w, h };
    if (result == 0)
        pestrol::test::Record(window, std::span(&whole, 1));
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static auto* real = pestrol::test::Real<int(SDL_Window*, const SDL_Rect*, int)>(
        "SDL_UpdateWindowSurfaceRects");
    const int result = real(window, rects, count);
    // SDL's x, y, w, h rectangles become left, top, right, bottom; a failed call notes nothing.
    std::vector<pestrol::Rect> noted;
    for (int i = 0; i < count; ++i)
        noted.push_back({ rects[i].x, rects[i].y, rects[i].x + rects[i].w, rects[i].y + rects[i].h });
    if (result == 0)
        pestrol::test::Record(window, noted);
    return result;
}
