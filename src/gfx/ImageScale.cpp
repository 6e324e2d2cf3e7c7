/*
 * Resamples an ARGB picture to another size with bilinear filtering. Each output pixel mixes four
 * source texels chosen by TapFor. The mixing is done in premultiplied form, so a transparent
 * neighbour adds alpha weight but no colour, and the result is then divided back by its alpha.
 * Only two premultiplied source rows are held at a time.
 */
#include "gfx/ImageScale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pestrol {
namespace {

// Rounded to the nearest byte; v is never negative here.
std::uint32_t Byte(float v)
{
    // Adding 0.5 and then truncating rounds to the nearest byte, capped at 255; for example, 254.6
    // gives 255.
    return std::uint32_t(std::min(v + 0.5f, 255.0f));
}

// Where an output pixel's centre falls among the source texels' centres.
struct Tap {
    int first;
    int second;
    float weight;
};

Tap TapFor(int i, int from, int to)
{
    // Pixel centres are aligned and clamped at the edges. Shrinking 4 texels to 2, output 1 lands
    // at 2.5: texels 2 and 3, weight 0.5. Growing 2 texels to 4, output 0 lands at -0.25, which is
    // clamped to 0.
    const float at = std::clamp((i + 0.5f) * float(from) / float(to) - 0.5f, 0.0f, float(from - 1));
    const int first = int(std::floor(at));
    return { first, std::min(first + 1, from - 1), at - float(first) };
}

// One source row with premultiplied alpha: red, green, blue, alpha floats per pixel.
void PremultiplyRow(const Colour* row, int width, std::vector<float>& out)
{
    for (int x = 0; x < width; ++x) {
        const Colour c = row[x];
        const float a = AlphaOf(c) / 255.0f;
        float* p = &out[std::size_t(x) * 4];
        p[0] = RedOf(c) * a;
        p[1] = GreenOf(c) * a;
        p[2] = BlueOf(c) * a;
        // The colour channels are scaled by alpha/255, but alpha itself stays in 0..255; the
        // 255/alpha factor applied below relies on this.
        p[3] = float(AlphaOf(c));
    }
}

} // namespace

DecodedImage ScaleImage(const Colour* pixels, int pitch, int width, int height, int toWidth,
    int toHeight)
{
    DecodedImage out { toWidth, toHeight, std::vector<Colour>(std::size_t(toWidth) * toHeight, 0) };
    if (width <= 0 || height <= 0)
        return out;
    std::vector<Tap> across(std::size_t(std::max(toWidth, 0)));
    for (int x = 0; x < toWidth; ++x)
        across[std::size_t(x)] = TapFor(x, width, toWidth);
    // The two source rows an output row mixes, premultiplied once for all the output rows
    // between them.
    std::vector<float> upper(std::size_t(width) * 4), lower(std::size_t(width) * 4);
    int upperRow = -1, lowerRow = -1;
    for (int y = 0; y < toHeight; ++y) {
        const Tap ty = TapFor(y, height, toHeight);
        // When the output moves down one source row, the old lower row becomes the upper row by a
        // swap, so no row is premultiplied twice.
        if (upperRow != ty.first) {
            if (lowerRow == ty.first)
                std::swap(upper, lower), std::swap(upperRow, lowerRow);
            else
                PremultiplyRow(pixels + std::size_t(ty.first) * pitch, width, upper);
            upperRow = ty.first;
        }
        if (lowerRow != ty.second) {
            PremultiplyRow(pixels + std::size_t(ty.second) * pitch, width, lower);
            lowerRow = ty.second;
        }
        Colour* target = &out.pixels[std::size_t(y) * toWidth];
        for (int x = 0; x < toWidth; ++x) {
            const Tap& tx = across[std::size_t(x)];
            const float* a = &upper[std::size_t(tx.first) * 4];
            const float* b = &upper[std::size_t(tx.second) * 4];
            const float* c = &lower[std::size_t(tx.first) * 4];
            const float* d = &lower[std::size_t(tx.second) * 4];
            float mixed[4];
            for (int k = 0; k < 4; ++k) {
                const float top = a[k] + (b[k] - a[k]) * tx.weight;
                const float bottom = c[k] + (d[k] - c[k]) * tx.weight;
                mixed[k] = top + (bottom - top) * ty.weight;
            }
            const std::uint32_t alpha = Byte(mixed[3]);
            // An alpha that rounds to 0 gives a fully transparent pixel, and this also avoids
            // dividing by a sum close to zero.
            if (alpha == 0) {
                target[x] = 0;
                continue;
            }
            // Undoes the premultiply. Red 200 at alpha 128 is 100.4 premultiplied; mixed half and
            // half with a clear texel it becomes 50.2 at alpha 64, and 50.2 * 255 / 64 gives back
            // 200.
            const float unmix = 255.0f / mixed[3];
            target[x] = (alpha << 24) | (Byte(mixed[0] * unmix) << 16)
                | (Byte(mixed[1] * unmix) << 8) | Byte(mixed[2] * unmix);
        }
    }
    return out;
}

} // namespace pestrol
