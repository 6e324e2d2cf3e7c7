#include "gfx/GfxTestSupport.h"
#include "gfx/IMResourceManager.h"
#include "gfx/OutputImage.h"

#include <SDL.h>

namespace pestrol::test {
namespace {

// The manager full screen on a window of a 1920 x 1080 display: the picture 1.8 times
// larger, letterboxed 240 pixels from the left.
class ScaledRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("test", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        CreateRenderer(m_window, false);
        Manager().BeginFrame();
    }
    void TearDown() override
    {
        DestroyRenderer();
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    IMResourceManager& Manager() { return *ResourceManager(); }
    TextureIndex Picture(const wchar_t* name, int width, int height, const std::vector<Colour>& argb)
    {
        const auto png = MakePng(width, height, argb);
        return Manager().RegisterImage(name, png.data(), png.size());
    }
    OutputImage Output() { return ReadOutput(m_window); }

    SDL_Window* m_window = nullptr;
    const Letterbox m_box = Letterbox::Of({ 1920, 1080 });
};

TEST_F(ScaledRenderer, TheScaleIsTheLetterboxs)
{
    EXPECT_FLOAT_EQ(m_box.scale, 1.8f);
    const OutputImage before = Output();
    EXPECT_EQ(before.width, 1920);
    const TextureIndex dot = Picture(L"dot", 1, 1, { kWhite });
    Manager().DrawTexture(dot, { 0, 0, 800, 600 }, nullptr, kWhite, 0);
    const OutputImage shown = Output();
    EXPECT_EQ(shown.At(239, 500) & 0xFFFFFF, 0u);
    EXPECT_EQ(shown.At(240, 500), kWhite);
    EXPECT_EQ(shown.At(1679, 500), kWhite);
    EXPECT_EQ(shown.At(1680, 500) & 0xFFFFFF, 0u);
}

// A one-pixel line is two output pixels thick wherever it lies, across and down.
TEST_F(ScaledRenderer, ALineKeepsOneThicknessWhereverItLies)
{
    const TextureIndex dot = Picture(L"dot", 1, 1, { kWhite });
    for (int i = 0; i < 10; ++i) {
        Manager().DrawTexture(dot, { 100 + 7 * i, 10, 101 + 7 * i, 60 }, nullptr, kWhite, 0);
        Manager().DrawTexture(dot, { 200, 100 + 7 * i, 300, 101 + 7 * i }, nullptr, kWhite, 0);
    }
    const OutputImage shown = Output();
    const int across = m_box.Y(30);
    const int down = m_box.X(250);
    int vertical = 0, horizontal = 0;
    for (int x = m_box.X(99); x < m_box.X(170); ++x)
        vertical += shown.At(x, across) == kWhite ? 1 : 0;
    for (int y = m_box.Y(99); y < m_box.Y(170); ++y)
        horizontal += shown.At(down, y) == kWhite ? 1 : 0;
    EXPECT_EQ(vertical, 20) << "ten lines of two pixels";
    EXPECT_EQ(horizontal, 20) << "ten lines of two pixels";
}

// A picture shown at its own size, and so enlarged only for the output, is filtered: the
// edge between a black and a white texel passes through grey.
TEST_F(ScaledRenderer, APictureEnlargedForTheOutputIsFiltered)
{
    const TextureIndex pair = Picture(L"pair", 2, 1, { 0xFF000000, kWhite });
    Manager().DrawTexture(pair, { 400, 300, 402, 301 }, nullptr, kWhite, 0);
    const OutputImage shown = Output();
    int greys = 0;
    for (int x = m_box.X(400); x < m_box.X(402); ++x) {
        const int red = RedOf(shown.At(x, m_box.Y(300)));
        greys += red > 0x20 && red < 0xE0 ? 1 : 0;
    }
    EXPECT_GE(greys, 1);
}

// On a scaled output a picture is drawn from its copy for that scale alone: its own texture
// is let go, the hit test still reads its opacity, and after a lost device the copy for the
// scale is made again with the same pixels.
TEST_F(ScaledRenderer, APicturesCopyForTheScaleStandsInForItsTexture)
{
    std::vector<Colour> pattern(40 * 30);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = MakeColour(std::uint8_t(255 - i % 200), std::uint8_t(i * 7),
            std::uint8_t(i), std::uint8_t(i * 3));
    const TextureIndex image = Picture(L"pattern", 40, 30, pattern);
    const auto frame = [&] {
        Manager().BeginFrame();
        Manager().DrawTexture(image, { 100, 100, 140, 130 }, nullptr, kWhite, 0);
        Manager().DrawTexture(image, { 200, 100, 280, 160 }, nullptr, 0xC0FF8040, 0);
        return Output().pixels;
    };
    const std::vector<Colour> before = frame();
    const TextureIndex shown = Manager().RenditionFor(image, m_box.scale);
    ASSERT_NE(shown, image);
    EXPECT_EQ(Manager().GetImageRect(shown), (Rect { 0, 0, 72, 54 }));
    EXPECT_TRUE(Manager().IsTextureLoaded(shown));
    EXPECT_FALSE(Manager().IsTextureLoaded(image)) << "only the copy for the scale is drawn";
    for (const Point p : { Point { 0, 0 }, Point { 39, 0 }, Point { 17, 23 }, Point { 39, 29 } })
        EXPECT_EQ(Manager().GetTextureAlpha(image, p.x, p.y),
            AlphaOf(pattern[std::size_t(p.y) * 40 + p.x]));
    Manager().EndFrame();

    SDL_Event reset {};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
    ASSERT_TRUE(Manager().IsDeviceLost());
    ASSERT_TRUE(Manager().RestoreDevice());
    EXPECT_FALSE(Manager().IsTextureLoaded(shown));
    EXPECT_EQ(frame(), before);
    EXPECT_FALSE(Manager().IsTextureLoaded(image));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace
} // namespace pestrol::test
