#pragma once

#include "platform/base/Colour.h"
#include "platform/base/Rect.h"

#include <filesystem>
#include <vector>

struct SDL_Window;

namespace pestrol::test {

// What the window shows, in its own pixels.
struct OutputImage {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Colour At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    Colour& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    bool Write(const std::filesystem::path& path) const;
};

// The window made `size` and the manager's device opened on it anew as for full screen: the
// 800 x 600 picture scaled and letterboxed to the window.
void ShowOnDisplay(SDL_Window* window, Size size);

// The letterbox of an output: where a logical point lands in the window's pixels.
struct Letterbox {
    float scale = 1;
    int left = 0;
    int top = 0;

    static Letterbox Of(Size output);
    int X(float x) const;
    int Y(float y) const;
    Rect Map(const Rect& logical) const;
};

// The whole output as drawn so far in this frame.
OutputImage ReadOutput(SDL_Window* window);

// Mean structural similarity of the luminance of `a` and `b` inside `area`, over 8 x 8
// windows (stride 4) where either picture has detail: flat background would count as a
// perfect match and hide what the text looks like.
double StructuralSimilarity(const OutputImage& a, const OutputImage& b, const Rect& area);

} // namespace pestrol::test
