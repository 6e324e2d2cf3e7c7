#include "gfx/ImageScale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pestrol {
namespace {

using Premultiplied = std::array<float, 4>;

Premultiplied Premultiply(Colour c)
{
    const float a = AlphaOf(c) / 255.0f;
    return { RedOf(c) * a, GreenOf(c) * a, BlueOf(c) * a, float(AlphaOf(c)) };
}

Colour Unpremultiply(const Premultiplied& p)
{
    const auto channel = [&](float v) {
        return std::uint32_t(std::clamp(std::lround(p[3] > 0 ? v * 255.0f / p[3] : 0.0f), 0L, 255L));
    };
    const auto alpha = std::uint32_t(std::clamp(std::lround(p[3]), 0L, 255L));
    return (alpha << 24) | (channel(p[0]) << 16) | (channel(p[1]) << 8) | channel(p[2]);
}

// Where an output pixel's centre falls among the source texels' centres.
struct Tap {
    int first;
    int second;
    float weight;
};

Tap TapFor(int i, int from, int to)
{
    const float at = std::clamp((i + 0.5f) * float(from) / float(to) - 0.5f, 0.0f, float(from - 1));
    const int first = int(std::floor(at));
    return { first, std::min(first + 1, from - 1), at - float(first) };
}

} // namespace

DecodedImage ScaleImage(const Colour* pixels, int pitch, int width, int height, int toWidth,
    int toHeight)
{
    DecodedImage out { toWidth, toHeight, std::vector<Colour>(std::size_t(toWidth) * toHeight, 0) };
    if (width <= 0 || height <= 0)
        return out;
    const auto at = [&](int x, int y) { return Premultiply(pixels[std::size_t(y) * pitch + x]); };
    for (int y = 0; y < toHeight; ++y) {
        const Tap ty = TapFor(y, height, toHeight);
        for (int x = 0; x < toWidth; ++x) {
            const Tap tx = TapFor(x, width, toWidth);
            const Premultiplied a = at(tx.first, ty.first), b = at(tx.second, ty.first);
            const Premultiplied c = at(tx.first, ty.second), d = at(tx.second, ty.second);
            Premultiplied mixed;
            for (int k = 0; k < 4; ++k) {
                const float top = a[k] + (b[k] - a[k]) * tx.weight;
                const float bottom = c[k] + (d[k] - c[k]) * tx.weight;
                mixed[k] = top + (bottom - top) * ty.weight;
            }
            out.pixels[std::size_t(y) * toWidth + x] = Unpremultiply(mixed);
        }
    }
    return out;
}

} // namespace pestrol
