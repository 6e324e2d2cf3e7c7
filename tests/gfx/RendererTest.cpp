/*
 * Tests of the resource manager's drawing. Textures come from generated PNGs, are drawn after
 * BeginFrame, and are checked pixel by pixel against ARGB colours, within Near's tolerance where
 * blending rounds. The tests cover tint and alpha, source rectangles, rotation, nested origins and
 * clips, device loss and restore, and frame counting. They also cover a refused start-up and a
 * 1024 x 768 output that enlarges the picture.
 */
#include "gfx/GfxTestSupport.h"

#include <SDL.h>

#include <cstdlib>
#include <numbers>

namespace pestrol::test {
namespace {

// The software and GL renderers round blends differently by one step.
::testing::AssertionResult Near(Colour actual, Colour expected, int tolerance = 1)
{
    // Each shift picks one byte, from alpha down to blue, and every channel may differ by
    // tolerance: 0xFF7F8080 is near 0xFF808080 at the default of 1.
    const int shifts[] = { 24, 16, 8, 0 };
    for (int s : shifts) {
        if (std::abs(int((actual >> s) & 0xFF) - int((expected >> s) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure()
                << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

class Renderer : public RendererTest {
protected:
    TextureIndex Image(const wchar_t* name, int width, int height, Colour colour)
    {
        // A solid image of the given size, registered under name.
        const auto png = MakePng(width, height, Solid(width, height, colour));
        return Manager().RegisterImage(name, png.data(), png.size());
    }
    void Draw(TextureIndex index, Rect dest, Colour tint = kWhite, float angle = 0,
        const Rect* source = nullptr)
    {
        Manager().DrawTexture(index, dest, source, tint, angle);
    }
};

TEST_F(Renderer, StartsWindowedAt800By600AndClearsToOpaqueBlack)
{
    EXPECT_EQ(Manager().GetBackBufferSize(), (Size { 800, 600 }));
    EXPECT_EQ(Manager().GetViewport(), (Rect { 0, 0, 800, 600 }));
    Manager().BeginFrame();
    EXPECT_EQ(PixelAt(0, 0), kOpaqueBlack);
    EXPECT_EQ(PixelAt(799, 599), kOpaqueBlack);
}

TEST_F(Renderer, DrawsTintedTranslucentAndPartialQuads)
{
    const TextureIndex white = Image(L"white", 16, 16, kWhite);
    std::vector<Colour> halves(16 * 16);
    // Columns 0 to 7 are red and 8 to 15 are blue.
    for (int i = 0; i < 16 * 16; ++i)
        halves[i] = i % 16 < 8 ? 0xFFFF0000 : 0xFF0000FF;
    const auto halvesPng = MakePng(16, 16, halves);
    const TextureIndex split
        = Manager().RegisterImage(L"halves", halvesPng.data(), halvesPng.size());
    Manager().BeginFrame();
    Draw(white, { 10, 10, 26, 26 }, 0xFF00FF00);
    // Tint alpha 0x80 over the black clear gives about half white, hence the expected 0xFF808080
    // below.
    Draw(white, { 40, 10, 56, 26 }, 0x80FFFFFF);
    const Rect right { 8, 0, 16, 16 };
    // The source picks the blue half, so the whole destination turns blue.
    Draw(split, { 70, 10, 86, 26 }, kWhite, 0, &right);
    Draw(white, { 100, 10, 100, 26 }); // empty: nothing

    EXPECT_TRUE(Near(PixelAt(10, 10), 0xFF00FF00));
    EXPECT_TRUE(Near(PixelAt(25, 25), 0xFF00FF00));
    EXPECT_EQ(PixelAt(26, 26), kOpaqueBlack) << "right and bottom are exclusive";
    EXPECT_TRUE(Near(PixelAt(48, 18), 0xFF808080));
    EXPECT_TRUE(Near(PixelAt(70, 10), 0xFF0000FF)) << "only the right half of the image";
    EXPECT_TRUE(Near(PixelAt(85, 25), 0xFF0000FF));
    EXPECT_EQ(PixelAt(100, 18), kOpaqueBlack);
}

TEST_F(Renderer, StretchesAndRotatesAboutTheCentre)
{
    const TextureIndex white = Image(L"white", 4, 4, kWhite);
    Manager().BeginFrame();
    // Turned a quarter about its centre (320, 305), the 40 x 10 bar covers about x 315 to 325 and
    // y 285 to 325. So 288 and 321 fall inside it, and the bar's old ends at x 302 and 338 are now
    // black.
    Draw(white, { 300, 300, 340, 310 }, kWhite, std::numbers::pi_v<float> / 2);
    EXPECT_TRUE(Near(PixelAt(320, 288), kWhite)) << "a 40 x 10 bar stands upright";
    EXPECT_TRUE(Near(PixelAt(320, 321), kWhite));
    EXPECT_EQ(PixelAt(302, 305), kOpaqueBlack);
    EXPECT_EQ(PixelAt(338, 305), kOpaqueBlack);
}

TEST_F(Renderer, NestedOriginsAndClipRectanglesAddUp)
{
    const TextureIndex white = Image(L"white", 16, 16, kWhite);
    Manager().BeginFrame();
    // A dialog at (100, 50) clipped to itself, holding a child dialog at (10, 20) whose
    // clip reaches past its parent's right edge.
    const Point saved = Manager().GetOrigin();
    const Rect savedClip = Manager().GetViewport();
    // Origins are absolute and the caller adds the child's offset itself, while the viewport is in
    // screen coordinates. So the first quad lands at (110, 70, 126, 86) and is cut at x 120.
    Manager().SetOrigin({ 100, 50 });
    Manager().SetViewport(savedClip.Intersect({ 100, 50, 120, 90 }));
    Draw(white, { 10, 20, 26, 36 });
    const Point inner { 110, 70 };
    Manager().SetOrigin(inner);
    // Intersecting with the current viewport keeps the parent's clip, giving (110, 70, 120, 80);
    // the inner quad at y 82 to 98 lies wholly outside it.
    Manager().SetViewport(Manager().GetViewport().Intersect({ 110, 70, 200, 80 }));
    Draw(white, { 0, 12, 16, 28 });
    // Restoring both lets the last quad draw unclipped at the screen's corner.
    Manager().SetOrigin(saved);
    Manager().SetViewport(savedClip);
    Draw(white, { 0, 0, 16, 16 });

    EXPECT_TRUE(Near(PixelAt(110, 70), kWhite));
    EXPECT_TRUE(Near(PixelAt(119, 85), kWhite));
    EXPECT_EQ(PixelAt(120, 70), kOpaqueBlack) << "clipped by the parent at x 120";
    EXPECT_EQ(PixelAt(109, 70), kOpaqueBlack);
    EXPECT_EQ(PixelAt(115, 89), kOpaqueBlack) << "the inner quad is clipped to y < 80";
    EXPECT_TRUE(Near(PixelAt(15, 15), kWhite)) << "origin and clip restored";
}

TEST_F(Renderer, DeviceLossAndRestoreGiveIdenticalPixels)
{
    std::vector<Colour> pattern(32 * 20);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = MakeColour(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i),
            static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i));
    const auto png = MakePng(32, 20, pattern);
    const TextureIndex image = Manager().RegisterImage(L"pattern", png.data(), png.size());
    // Returns the frame read before EndFrame, so both calls compare what was drawn.
    auto frame = [&] {
        Manager().BeginFrame();
        Draw(image, { 5, 5, 37, 25 });
        Draw(image, { 50, 5, 114, 45 }, 0xC0FF8040);
        return Frame();
    };
    const auto before = frame();
    Manager().EndFrame();

    EXPECT_FALSE(Manager().IsDeviceLost());
    SDL_Event reset {};
    reset.type = SDL_RENDER_DEVICE_RESET;
    // Queuing the reset event is enough for IsDeviceLost to report the loss, as the next check
    // shows.
    SDL_PushEvent(&reset);
    EXPECT_TRUE(Manager().IsDeviceLost());
    EXPECT_TRUE(Manager().RestoreDevice());
    EXPECT_FALSE(Manager().IsDeviceLost());
    // The restore reloads no texture and resets the viewport to the full picture; the next frame
    // loads image again and must give the same pixels.
    EXPECT_FALSE(Manager().IsTextureLoaded(image));
    EXPECT_EQ(Manager().GetViewport(), (Rect { 0, 0, 800, 600 }));

    EXPECT_EQ(frame(), before);
    EXPECT_TRUE(Manager().IsTextureLoaded(image));
    // Drops anything still queued so later tests don't see the reset.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(Renderer, CountsFramesAndIdlePasses)
{
    Manager().BeginFrame();
    Manager().EndFrame();
    Manager().CountIdlePass();
    // One presented frame and one idle pass count as two.
    EXPECT_EQ(Manager().FrameCount(), 2u);
}

TEST(RendererStartUp, RefusedDeviceThrowsTheFixedMessageAndLeavesNoManager)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    try {
        // With no window the device can't be made: the call throws the fixed message, and
        // ResourceManager stays null afterwards.
        CreateRenderer(nullptr, true);
        ADD_FAILURE() << "no window, no device";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Не могу создать устройство Direct3D");
    }
    EXPECT_EQ(ResourceManager(), nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The 800 x 600 picture enlarged to a 1024 x 768 screen, as the program shows it full screen.
TEST(EnlargedRenderer, AFrameAlongAClipsFarEdgesStaysVisible)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // At 1024 x 768 the scale is 1.28 with no margins. Logical column 579 lands near 741.1 and row
    // 374 near 478.7. The loops below search a few pixels about each, at row 384 (logical 300) and
    // column 500.
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    CreateRenderer(window, false);
    IMResourceManager& manager = *ResourceManager();
    const auto png = MakePng(1, 1, { kWhite });
    const TextureIndex dot = manager.RegisterImage(L"dot", png.data(), png.size());
    manager.BeginFrame();
    // A dialog at (220, 125, 580, 375) with a one-pixel frame along its right and bottom edges.
    const Rect dialog { 220, 125, 580, 375 };
    manager.SetViewport(dialog);
    // Both one-pixel lines lie on the clip's last column and last row, and the test checks that
    // they survive the scaled clip.
    manager.DrawTexture(dot, { 579, 125, 580, 375 }, nullptr, kWhite, 0);
    manager.DrawTexture(dot, { 220, 374, 580, 375 }, nullptr, kWhite, 0);
    std::vector<Colour> screen(1024 * 768);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    // Reads before EndFrame, with a pitch of 1024 pixels of 4 bytes each.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.data(),
                                   1024 * 4),
              0)
        << SDL_GetError();
    manager.EndFrame();
    // The manager is destroyed before its window.
    DestroyRenderer();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // Only the colour bytes count; alpha is masked off.
    auto lit = [&](int x, int y) { return (screen[y * 1024 + x] & 0xFFFFFF) != 0; };
    int right = 0;
    int bottom = 0;
    for (int x = 736; x < 746; ++x)
        right += lit(x, 384) ? 1 : 0;
    for (int y = 476; y < 484; ++y)
        bottom += lit(500, y) ? 1 : 0;
    EXPECT_GE(right, 1) << "the right edge, near x 741";
    EXPECT_GE(bottom, 1) << "the bottom edge, near y 479";
}

} // namespace
} // namespace pestrol::test
