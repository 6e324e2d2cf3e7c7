#include "gfx/ImageScale.h"
#include "platform/base/Rect.h"

#include <gtest/gtest.h>

namespace pestrol::test {
namespace {

DecodedImage Scaled(const DecodedImage& image, int width, int height)
{
    return ScaleImage(image.pixels.data(), image.width, image.width, image.height, width, height);
}

TEST(ImageScale, AnEvenPictureStaysExactlyItsColourAtEveryScale)
{
    const DecodedImage solid { 5, 4, std::vector<Colour>(20, 0xC0336699) };
    for (const Size to : { Size { 7, 5 }, Size { 9, 8 }, Size { 4, 3 }, Size { 1, 1 } }) {
        const DecodedImage out = Scaled(solid, to.width, to.height);
        ASSERT_EQ(out.pixels.size(), std::size_t(to.width) * to.height);
        for (const Colour c : out.pixels)
            ASSERT_EQ(c, 0xC0336699u) << to.width << " x " << to.height;
    }
}

// A transparent pixel's colour must not bleed into the opaque one beside it: the edge of
// a figure against the clear background stays the figure's colour, only fading.
TEST(ImageScale, TransparentPixelsLendNoColour)
{
    const DecodedImage edge { 2, 1, { 0xFFFF0000, 0x0000FF00 } };
    const DecodedImage out = Scaled(edge, 8, 1);
    EXPECT_EQ(out.pixels.front(), 0xFFFF0000u);
    EXPECT_EQ(out.pixels.back(), 0u);
    for (const Colour c : out.pixels) {
        EXPECT_EQ(GreenOf(c), 0) << std::hex << c;
        if (AlphaOf(c) > 0)
            EXPECT_EQ(RedOf(c), 0xFF) << std::hex << c;
    }
}

// Every output row mixes the two source rows about it: a ramp down the picture, enlarged
// or reduced, stays a ramp from its first row's colour to its last's.
TEST(ImageScale, ARampStaysARampEnlargedOrReduced)
{
    DecodedImage ramp { 3, 6, {} };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x)
            ramp.pixels.push_back(MakeColour(255, std::uint8_t(y * 50), std::uint8_t(x * 100), 0));
    for (const int height : { 6, 13, 15, 4 }) {
        const DecodedImage out = Scaled(ramp, 3, height);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(int(RedOf(out.pixels[std::size_t(x)])), height >= 6 ? 0 : 13) << height;
            int last = -1;
            for (int y = 0; y < height; ++y) {
                const Colour c = out.pixels[std::size_t(y) * 3 + x];
                EXPECT_GE(int(RedOf(c)), last) << height << ": row " << y;
                EXPECT_EQ(GreenOf(c), x * 100) << height << ": row " << y;
                last = RedOf(c);
            }
            EXPECT_EQ(last, height >= 6 ? 250 : 238) << height;
        }
    }
}

} // namespace
} // namespace pestrol::test
