/*
 * Tests of the image decoders: every PNG colour type decoded to one ARGB value per pixel, gAMA,
 * bKGD and tRNS applied, JPEG decoded as opaque, and damaged or oversized files refused. Inputs
 * come from MakePng and MakeJpeg, so expected pixels follow from the colours written. The damage
 * tests also check that ReadImageSize needs only an intact header, and that a registry keeps no
 * slot for a refused file.
 */
#include "gfx/ImageDecoder.h"
#include "gfx/FakeRenderDevice.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/TextureRegistry.h"

#include <png.h>

#include <cstdlib>
#include <random>

namespace pestrol::test {
namespace {

// Opaque, half-clear, fully clear and quarter-opaque colours, so alpha handling shows in every
// colour type; the six pixels fill a 3 × 2 image.
const std::vector<Colour> kSix
    = { 0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF808080, 0xFFFFFFFF, 0x40102030 };

Colour GreyOf(Colour c, std::uint8_t alpha)
{
    const auto g = static_cast<std::uint8_t>((RedOf(c) + GreenOf(c) + BlueOf(c)) / 3);
    return MakeColour(alpha, g, g, g);
}

TEST(PngDecoder, GivesFourBytesPerPixelForEveryColourType)
{
    struct Case {
        const char* what;
        int colourType;
        int bitDepth;
        std::vector<Colour> expected;
    };
    // RGB and grey images carry no alpha, so their pixels are expected opaque; grey with alpha
    // keeps each colour's own alpha.
    std::vector<Colour> opaque, grey, greyAlpha;
    for (Colour c : kSix) {
        opaque.push_back(c | 0xFF000000);
        grey.push_back(GreyOf(c, 0xFF));
        greyAlpha.push_back(GreyOf(c, AlphaOf(c)));
    }
    // At 16 bits the writer doubles each byte and the decoder must give back the 8-bit value, and
    // the palette case carries alpha in tRNS, so these cases expect kSix unchanged.
    const Case cases[] = {
        { "RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, kSix },
        { "RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, kSix },
        { "RGB", PNG_COLOR_TYPE_RGB, 8, opaque },
        { "RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, opaque },
        { "palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, kSix },
        { "grey", PNG_COLOR_TYPE_GRAY, 8, grey },
        { "grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, grey },
        { "grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, greyAlpha },
    };
    for (const Case& c : cases) {
        PngOptions options;
        options.colourType = c.colourType;
        options.bitDepth = c.bitDepth;
        const auto image = DecodePng(MakePng(3, 2, kSix, options));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->width, 3) << c.what;
        EXPECT_EQ(image->height, 2) << c.what;
        EXPECT_EQ(image->pixels, c.expected) << c.what;
    }
}

TEST(PngDecoder, TurnsTheTransparentGreyOfTrnsIntoAlpha)
{
    PngOptions options;
    options.colourType = PNG_COLOR_TYPE_GRAY;
    options.transparentGrey = 0x80;
    // The first pixel averages to grey 0x80, the transparent level, so it returns with alpha 0 and
    // its colour kept; the 0x40 pixel stays opaque.
    const auto image = DecodePng(MakePng(2, 1, { 0xFF808080, 0xFF404040 }, options));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, (std::vector<Colour> { 0x00808080, 0xFF404040 }));
}

TEST(PngDecoder, CorrectsGammaForAScreenOf2_2)
{
    struct Case {
        double fileGamma;
        std::uint8_t expected;
    };
    // A file gamma of 1/2.2 already suits the screen, so 0x80 stays 0x80; a linear file of gamma
    // 1.0 brightens it to 255 × (128/255)^(1/2.2) ≈ 186.
    const Case cases[] = { { 1 / 2.2, 0x80 }, { 1.0, 186 } };
    for (const Case& c : cases) {
        PngOptions options;
        options.gamma = c.fileGamma;
        const auto image = DecodePng(MakePng(1, 1, { 0xFF808080 }, options));
        ASSERT_TRUE(image);
        EXPECT_NEAR(RedOf(image->pixels[0]), c.expected, 1) << c.fileGamma;
        EXPECT_EQ(AlphaOf(image->pixels[0]), 0xFF);
    }
}

TEST(PngDecoder, CompositesOntoTheBackgroundOfBkgd)
{
    PngOptions options;
    options.background = 0xFFFF0000;
    // Over the red background, clear blue becomes red and opaque green is unchanged, while blue at
    // alpha 0x80 mixes to red 255 − 128 = 0x7F and blue 0x80.
    const auto image = DecodePng(MakePng(3, 1, { 0x000000FF, 0xFF00FF00, 0x800000FF }, options));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image->pixels[1], 0xFF00FF00u);
    EXPECT_NEAR(RedOf(image->pixels[2]), 0x7F, 1);
    EXPECT_NEAR(BlueOf(image->pixels[2]), 0x80, 1);
    EXPECT_EQ(AlphaOf(image->pixels[2]), 0xFF);
}

TEST(JpegDecoder, DecodesColourAndGreyAsOpaquePixels)
{
    const auto colour = DecodeJpeg(MakeJpeg(16, 8, Solid(16, 8, 0xFF2080C0)));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->width, 16);
    EXPECT_EQ(colour->height, 8);
    EXPECT_NEAR(RedOf(colour->pixels[5]), 0x20, 3);
    EXPECT_NEAR(GreenOf(colour->pixels[5]), 0x80, 3);
    EXPECT_NEAR(BlueOf(colour->pixels[5]), 0xC0, 3);
    EXPECT_EQ(AlphaOf(colour->pixels[5]), 0xFF);

    const auto grey = DecodeImage(MakeJpeg(8, 8, Solid(8, 8, 0xFF606060), true));
    ASSERT_TRUE(grey);
    EXPECT_NEAR(RedOf(grey->pixels[0]), 0x60, 2);
    EXPECT_EQ(RedOf(grey->pixels[0]), BlueOf(grey->pixels[0]));
}

// A PNG that claims 20000 x 20000 pixels: refused before its pixels would be allocated.
std::vector<std::uint8_t> HugePng()
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + length);
        },
        nullptr);
    // Only the signature and this header are written, with no pixel data, so a declaration of
    // 20000 × 20000 costs a few dozen bytes.
    png_set_IHDR(png, info, 20000, 20000, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    // An empty IEND chunk: zero length, its type and its fixed CRC.
    const std::uint8_t iend[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82 };
    out.insert(out.end(), std::begin(iend), std::end(iend));
    return out;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t length)
{
    bytes.resize(std::min(length, bytes.size()));
    return bytes;
}

std::vector<std::uint8_t> Flip(std::vector<std::uint8_t> bytes, std::size_t at)
{
    // XOR with a non-zero mask always changes the byte, and the position wraps around the length,
    // which must therefore be non-zero.
    bytes[at % bytes.size()] ^= 0x5A;
    return bytes;
}

TEST(ImageDecoder, RefusesDamagedData)
{
    const auto png = MakePng(16, 16, Solid(16, 16, 0xFF336699));
    const auto jpeg = MakeJpeg(16, 16, Solid(16, 16, 0xFF336699));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool headerWhole;
    };
    // headerWhole tells whether the size can still be read: a cut at 20 ends inside the IHDR data
    // at bytes 16 to 28, byte 18 lies in the width, and the last 12 bytes are only IEND.
    const Case cases[] = {
        { "empty", {}, false },
        { "PNG signature only", Cut(png, 8), false },
        { "PNG cut in its header", Cut(png, 20), false },
        { "PNG cut in its pixels", Cut(png, png.size() / 2), true },
        { "PNG without its end", Cut(png, png.size() - 12), true },
        { "PNG with a damaged pixel chunk", Flip(png, png.size() - 20), true },
        { "PNG with a damaged header", Flip(png, 18), false },
        { "PNG of 20000 x 20000", HugePng(), false },
        { "JPEG cut after its header", Cut(jpeg, 200), false },
        { "JPEG cut short", Cut(jpeg, jpeg.size() - 40), false },
        { "JPEG without its end", Cut(jpeg, jpeg.size() - 2), true },
        { "JPEG without its start marker", Flip(jpeg, 1), false },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, false },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeImage(c.bytes)) << c.what;
        // Only the header is read for the size: damage past it shows when decoding.
        const std::optional<Size> size = ReadImageSize(c.bytes);
        EXPECT_EQ(size.has_value(), c.headerWhole) << c.what;
        if (size)
            EXPECT_EQ(*size, (Size { 16, 16 })) << c.what;
    }
    EXPECT_EQ(ReadImageSize(png), (Size { 16, 16 }));
    EXPECT_EQ(ReadImageSize(MakeJpeg(24, 12, Solid(24, 12, kWhite))), (Size { 24, 12 }));

    // Room for eight textures; refused files must create no texture and keep no slot, which
    // SlotCount checks below.
    TextureRegistry registry(std::make_unique<FakeRenderDevice>(8));
    for (const Case& c : cases)
        EXPECT_EQ(registry.RegisterImage(L"bad", c.bytes.data(), c.bytes.size()), 0u) << c.what;
    EXPECT_EQ(registry.RegisterImage(L"bad", nullptr, 100), 0u);
    EXPECT_EQ(registry.SlotCount(), 0u);
}

// Random damage of every kind must end in a picture of consistent size or in nothing.
TEST(ImageDecoder, SurvivesRandomlyDamagedData)
{
    PngOptions options;
    // 0.45455 is about 1/2.2, so the PNG seed also goes through gamma correction.
    options.gamma = 0.45455;
    const std::vector<std::vector<std::uint8_t>> seeds = {
        MakePng(24, 12, Solid(24, 12, 0x80FF8000), options),
        MakeJpeg(24, 12, Solid(24, 12, 0xFF0080FF)),
    };
    std::mt19937 random(517);
    int decoded = 0;
    for (int round = 0; round < 600; ++round) {
        // A fresh copy each round keeps damage from accumulating; even rounds take the PNG and odd
        // rounds the JPEG.
        auto bytes = seeds[round % 2];
        const int damage = 1 + int(random() % 4);
        for (int i = 0; i < damage; ++i)
            bytes[8 + random() % (bytes.size() - 8)] = static_cast<std::uint8_t>(random());
        if (random() % 3 == 0)
            bytes.resize(random() % bytes.size());
        if (auto image = DecodeImage(bytes)) {
            ++decoded;
            // Damaged data may still decode; the side must then stay within kMaxImageSide and the
            // pixel count must match, so 24 × 12 needs 288 pixels.
            ASSERT_LE(image->width, kMaxImageSide);
            ASSERT_EQ(image->pixels.size(), std::size_t(image->width) * image->height);
        }
    }
    // The number of decoded rounds goes into the test report and is not checked.
    RecordProperty("decoded", decoded);
}

} // namespace
} // namespace pestrol::test
