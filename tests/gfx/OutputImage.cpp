/*
 * Helpers for tests of a scaled output. ShowOnDisplay resizes the window and reopens the manager's
 * device on it for the 800 x 600 picture, and Letterbox::Of derives the scale and margins that
 * picture gets. ReadOutput reads the drawn frame back and lays it into those margins, and
 * StructuralSimilarity scores two captures. ReadOutput and the tests that map logical points both
 * derive the letterbox from the window's pixel size, so captured pixels and mapped points agree.
 */
#include "gfx/OutputImage.h"

#include "gfx/GfxTestSupport.h"
#include "gfx/IMResourceManager.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pestrol::test {

bool OutputImage::Write(const std::filesystem::path& path) const
{
    std::filesystem::create_directories(path.parent_path());
    return WritePngFile(path, width, height, pixels);
}

void ShowOnDisplay(SDL_Window* window, Size size)
{
    SDL_SetWindowSize(window, size.width, size.height);
    ASSERT_EQ(ResourceManager()->CreateDevice(window, false, 800, 600, 75), 0);
}

Letterbox Letterbox::Of(Size output)
{
    Letterbox box;
    // The smaller ratio keeps the whole picture inside the output: for 1920 x 1080 it is min(2.4,
    // 1.8) = 1.8, the picture is 1440 x 1080, left is (1920 - 1440) / 2 = 240 and top is 0.
    box.scale = std::min(output.width / 800.0f, output.height / 600.0f);
    box.left = (output.width - int(std::floor(800 * box.scale))) / 2;
    box.top = (output.height - int(std::floor(600 * box.scale))) / 2;
    return box;
}

// Rounds to the nearest output pixel, then offsets: x 100 at scale 1.8 lands at 240 + 180 = 420.
int Letterbox::X(float x) const { return left + int(std::lround(x * scale)); }
int Letterbox::Y(float y) const { return top + int(std::lround(y * scale)); }

Rect Letterbox::Map(const Rect& r) const
{
    return { X(float(r.left)), Y(float(r.top)), X(float(r.right)), Y(float(r.bottom)) };
}

OutputImage ReadOutput(SDL_Window* window)
{
    // Drawing goes into the device's kept picture, which only reaches the window when the
    // frame is presented: read the picture and lay it into the letterboxed window.
    OutputImage image;
    SDL_GetWindowSizeInPixels(window, &image.width, &image.height);
    // The margins outside the picture stay 0.
    image.pixels.assign(std::size_t(image.width) * image.height, 0);
    const Letterbox box = Letterbox::Of({ image.width, image.height });
    const Size picture { image.width - 2 * box.left, image.height - 2 * box.top };
    std::vector<Colour> drawn;
    EXPECT_TRUE(ResourceManager()->ReadFramePixels({ 0, 0, picture.width, picture.height }, drawn));
    // A failed or short read leaves the capture all zero rather than copying past the end of
    // drawn.
    if (drawn.size() != std::size_t(picture.width) * picture.height)
        return image;
    // Rows go one by one because the picture is narrower than the window: picture row y lands at
    // window row y + top, from column left.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(drawn.begin() + std::ptrdiff_t(y) * picture.width, picture.width,
            image.pixels.begin() + std::ptrdiff_t(y + box.top) * image.width + box.left);
    return image;
}

namespace {

double Luminance(Colour c)
{
    return 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
}

struct WindowStats {
    double meanA = 0, meanB = 0, varA = 0, varB = 0, covariance = 0;
};

// Two passes: the means first, then variances and covariance about those means, each term divided
// by n as it is added. The window must lie inside both images, since At checks no bounds.
WindowStats StatsOf(const OutputImage& a, const OutputImage& b, int x0, int y0, int side)
{
    WindowStats s;
    const double n = double(side) * side;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            s.meanA += Luminance(a.At(x, y)) / n;
            s.meanB += Luminance(b.At(x, y)) / n;
        }
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            const double da = Luminance(a.At(x, y)) - s.meanA;
            const double db = Luminance(b.At(x, y)) - s.meanB;
            s.varA += da * da / n;
            s.varB += db * db / n;
            s.covariance += da * db / n;
        }
    return s;
}

} // namespace

double StructuralSimilarity(const OutputImage& a, const OutputImage& b, const Rect& area)
{
    constexpr int kSide = 8;
    constexpr int kStride = 4;
    // These are the usual SSIM stabilisers with L = 255, which keep the ratio finite for dark or
    // flat windows.
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    int windows = 0;
    // Only whole windows count: for an area 20 wide, x runs 0, 4, 8 and 12 past its left edge.
    for (int y = area.top; y + kSide <= area.bottom; y += kStride)
        for (int x = area.left; x + kSide <= area.right; x += kStride) {
            const WindowStats s = StatsOf(a, b, x, y, kSide);
            if (s.varA < 1 && s.varB < 1)
                continue;
            sum += (2 * s.meanA * s.meanB + c1) * (2 * s.covariance + c2)
                / ((s.meanA * s.meanA + s.meanB * s.meanB + c1) * (s.varA + s.varB + c2));
            ++windows;
        }
    // An area with no detail in either image counts as a perfect match.
    return windows == 0 ? 1.0 : sum / windows;
}

} // namespace pestrol::test
