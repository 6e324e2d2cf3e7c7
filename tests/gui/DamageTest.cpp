#include "gfx/IMResourceManager.h"
#include "gfx/IMTextView.h"
#include "gui/IMButtonBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMWindow.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/PresentRects.h"
#include "platform/window/PresentedDisplay.h"
#include "platform/resources/ResourceLibrary.h"
#include "TestResources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pestrol::test {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PESTROL_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PESTROL_LEAK_CHECKED 1
#endif

// Where a frame that draws only what changed is compared with a full redraw: on SDL's
// software renderer at the logical size, and on its OpenGL renderer full screen on the
// offscreen driver's 1024 x 768 display, a scale of 1.28. The software renderer's frames
// are compared as the display got them, from the rectangles presented.
struct Output {
    const char* name;
    const char* videoDriver;
    const char* renderDriver;
    bool windowed;
    float scale;
};

class Damage : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override
    {
        const Output& output = GetParam();
        m_saved = {Getenv("SDL_VIDEODRIVER"), Getenv("SDL_RENDER_DRIVER")};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setenv("SDL_VIDEODRIVER", output.videoDriver, 1);
        setenv("SDL_RENDER_DRIVER", output.renderDriver, 1);
#ifdef PESTROL_LEAK_CHECKED
        // Mesa's GL driver leaves blocks in modules it has unloaded by the time the leak
        // check runs, which no suppression can name; the other outputs are checked.
        if (std::string(output.renderDriver) == "opengl")
            GTEST_SKIP() << "OpenGL is not leak-checked";
#endif
        PresentedDisplay::Reset();
        m_library = std::make_unique<ResourceLibrary>(EmbeddedResources(), std::filesystem::path{});
        ResourceLibrary::SetCurrent(m_library.get());
        m_window = CreateMainWindow(std::nullopt, L"damage", output.windowed);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(m_window->Native().Handle()), &info);
        if (std::string(info.name) != output.renderDriver)
            GTEST_SKIP() << output.renderDriver << " is not to be had here";
        ASSERT_FLOAT_EQ(ResourceManager()->OutputScale(), output.scale);
    }
    void TearDown() override
    {
        delete m_window;
        ResourceLibrary::SetCurrent(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setenv("SDL_VIDEODRIVER", m_saved.first.c_str(), 1);
        setenv("SDL_RENDER_DRIVER", m_saved.second.c_str(), 1);
    }

    // One pass: additions and removals take effect, then the frame is drawn as the loop
    // draws it.
    void Frame()
    {
        m_window->HandleIdle(IMEvent(m_window, code::kIdle));
        m_window->Render();
    }
    void PumpMessages()
    {
        while (const auto message = m_window->Native().PeekMessage())
            m_window->WindowProc(*message);
    }
    bool Software() const { return std::string(GetParam().renderDriver) == "software"; }
    // What the display shows of the picture: the presented rectangles of the software
    // renderer; the kept picture of the others, which present it whole.
    std::vector<Colour> Picture()
    {
        const float scale = ResourceManager()->OutputScale();
        const Rect all{0, 0, int(std::floor(800 * scale)), int(std::floor(600 * scale))};
        if (Software()) {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(m_window->Native().Handle(), &w, &h);
            return PresentedDisplay::Pixels(all.Offset((w - all.right) / 2, (h - all.bottom) / 2));
        }
        std::vector<Colour> pixels;
        EXPECT_TRUE(ResourceManager()->ReadFramePixels(all, pixels));
        return pixels;
    }
    // The picture the loop drew after `change`, against the whole tree drawn anew.
    void ExpectSameAsFullRedraw(const std::string& step)
    {
        Frame();
        const std::vector<Colour> limited = Picture();
        m_window->SetDirty(true);
        Frame();
        const std::vector<Colour> full = Picture();
        ASSERT_EQ(limited.size(), full.size());
        std::size_t differing = 0;
        std::size_t first = 0;
        for (std::size_t i = limited.size(); i-- > 0;)
            if (limited[i] != full[i]) {
                ++differing;
                first = i;
            }
        const int width = int(std::floor(800 * ResourceManager()->OutputScale()));
        EXPECT_EQ(differing, 0u) << step << ": first at (" << first % width << ", "
                                 << first / width << ")";
    }

    static std::string Getenv(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }

    IMWindow* m_window = nullptr;
    std::unique_ptr<ResourceLibrary> m_library;
    std::pair<std::string, std::string> m_saved;
};

TEST_P(Damage, AFrameDrawingOnlyWhatChangedEqualsAFullRedraw)
{
    IMDialog* screen = m_window->CreateDialog(0, 0, 800, 600);
    screen->CreatePicture(0, 0, L"DefaultBackGround", 0, kWhite);
    IMDialog* inner = screen->CreateDialog(300, 200, 330, 240, 1);
    inner->CreatePicture(0, 0, L"DefaultBackGround", 0, 0xFFC0E0FFu);
    IMButton* exit = inner->CreateButton(15, 20, L"ExitButton", L"", L"", L"");
    IMPicture* moving = screen->CreatePicture(101, 97, L"SaveAsButton", 2, kWhite);
    IMPicture* fading = screen->CreatePicture(33, 420, L"CloseButton", 2, 0x80FFFFFFu);
    IMCaption* caption = screen->CreateText(40, 40, L"Имя ученика", 3);
    IMPicture* border = screen->CreatePicture(0, 0, L"EditBarBorderT", 2, kWhite);
    border->SetRect({37, 71, 411, 79});
    ExpectSameAsFullRedraw("the first frame");

    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a picture moved", [&] { moving->MoveTo(137, 113); }},
        {"a picture hidden", [&] { fading->Hide(); }},
        {"a caption's text", [&] { caption->SetText(L"Петя Иванов"); }},
        {"a picture shown, a stretched one moved",
         [&] {
             fading->Show();
             border->SetRect({41, 73, 403, 81});
         }},
        {"a dialog moved", [&] { inner->MoveTo(355, 261); }},
        {"a button hidden in a dialog", [&] { exit->Hide(); }},
        {"a picture closed", [&] { moving->Close(); }},
        {"a picture added", [&] { screen->CreatePicture(590, 510, L"RetryButton", 2, kWhite); }},
    };
    for (const auto& [name, change] : steps) {
        change();
        ExpectSameAsFullRedraw(name);
    }
}

TEST_P(Damage, AStillScreenDrawsNoFrameAndAChangeDrawsOnlyWhatItTouches)
{
    IMDialog* screen = m_window->CreateDialog(0, 0, 800, 600);
    screen->CreatePicture(0, 0, L"DefaultBackGround", 0, kWhite);
    IMPicture* near = screen->CreatePicture(100, 100, L"ExitButton", 1, kWhite);
    IMPicture* far = screen->CreatePicture(600, 400, L"PrintButton", 1, kWhite);
    int frames = 0;
    int farDrawn = 0;
    m_window->Drawn.connect([&](const IMEvent&) { ++frames; return 0L; });
    far->Drawn.connect([&](const IMEvent&) { ++farDrawn; return 0L; });
    Frame();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(farDrawn, 1);
    // Full screen, asked for after the first picture, gives the window a new surface to
    // draw whole.
    PumpMessages();
    Frame();
    const int settled = frames;
    const int farSettled = farDrawn;
    Frame();
    EXPECT_EQ(frames, settled) << "nothing changed, nothing drawn";
    near->Hide();
    Frame();
    EXPECT_EQ(frames, settled + 1);
    EXPECT_EQ(farDrawn, farSettled) << "drawn again, far from the change";
    m_window->SetDirty(true);
    Frame();
    EXPECT_EQ(farDrawn, farSettled + 1) << "the whole window marked draws everything";
}

// Full screen is asked of the window manager only once the first picture is up, for SDL
// then waits for its answer; the window already covers the display, so nothing moves.
TEST_P(Damage, AFullScreenWindowAsksForFullScreenOnceItsFirstPictureIsUp)
{
    if (GetParam().windowed)
        GTEST_SKIP() << "a window of its own size";
    SDL_Window* native = m_window->Native().Handle();
    const auto fullScreen = [&] {
        return (SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN_DESKTOP)
            == SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    EXPECT_FALSE(fullScreen()) << "the first picture waits for no window manager";
    IMDialog* screen = m_window->CreateDialog(0, 0, 800, 600);
    screen->CreatePicture(0, 0, L"DefaultBackGround", 0, kWhite);
    Frame();
    EXPECT_TRUE(fullScreen());
    EXPECT_FLOAT_EQ(ResourceManager()->OutputScale(), GetParam().scale);
    ExpectSameAsFullRedraw("after full screen");
}

// The rectangles one frame presented (none when it presented nothing) and the window's
// pixels it changed, against the surface before it.
struct Presented {
    std::vector<Rect> rects;
    bool presentedAtAll = false;
    std::vector<Point> changed;
};

Presented PresentOneFrame(SDL_Window* native, const std::function<void()>& frame)
{
    Size before{}, after{};
    const std::vector<Colour> old = WindowSurfacePixels(native, before);
    const std::size_t presents = PresentedDisplay::Presents().size();
    frame();
    const std::vector<Colour> now = WindowSurfacePixels(native, after);
    Presented result;
    const auto& all = PresentedDisplay::Presents();
    result.presentedAtAll = all.size() > presents;
    for (std::size_t i = presents; i < all.size(); ++i)
        result.rects.insert(result.rects.end(), all[i].begin(), all[i].end());
    if (before == after)
        for (int i = 0; i < int(now.size()); ++i)
            if (now[std::size_t(i)] != old[std::size_t(i)])
                result.changed.push_back({i % after.width, i / after.width});
    return result;
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.Intersect(outer) == inner;
}


// A sequence of changes, each presenting only the window pixels of what it damaged (its
// controls' old and new rectangles, with the margin a scaled output snaps by) and every
// pixel it changed, and of those only the parts that changed; a frame with nothing to draw
// presents nothing; the first frame and a window marked whole present the whole window.
TEST_P(Damage, PresentsOnlyTheDamagedRectanglesInOutputPixelsAndEveryChange)
{
    if (!Software())
        GTEST_SKIP() << "whole frames";
    SDL_Window* native = m_window->Native().Handle();
    IMDialog* screen = m_window->CreateDialog(0, 0, 800, 600);
    screen->CreatePicture(0, 0, L"DefaultBackGround", 0, kWhite);
    IMPicture* caret = screen->CreatePicture(175, 92, L"EditBarKaretka", 2, kWhite);
    IMPicture* moving = screen->CreatePicture(101, 97, L"SaveAsButton", 2, kWhite);
    IMPicture* far = screen->CreatePicture(640, 480, L"ExitButton", 2, kWhite);
    IMCaption* caption = screen->CreateText(40, 300, L"Имя", 3);
    const float scale = ResourceManager()->OutputScale();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(native, &w, &h);
    const Rect window{0, 0, w, h};

    Presented first = PresentOneFrame(native, [&] { Frame(); });
    EXPECT_EQ(first.rects, std::vector<Rect>{window}) << "the first frame";
    // Full screen, asked for after the first picture, gives the window a new surface.
    PumpMessages();
    Frame();

    const Rect caretAt = caret->GetRect();
    const Rect movedFrom = moving->GetRect();
    const Rect farAt = far->GetRect();
    const Rect captionAt = caption->GetRect();
    IMPicture* added = nullptr;
    Rect addedAt{};
    struct Step {
        const char* name;
        std::function<void()> change;
        // In logical units, asked once the change is made.
        std::function<std::vector<Rect>()> damaged;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, [] { return std::vector<Rect>{}; }},
        {"the caret hidden", [&] { caret->Hide(); }, [&] { return std::vector{caretAt}; }},
        {"the caret shown", [&] { caret->Show(); }, [&] { return std::vector{caretAt}; }},
        {"a picture moved",
         [&] { moving->MoveTo(137, 113); },
         [&] { return std::vector{movedFrom, moving->GetRect()}; }},
        {"two far apart",
         [&] {
             caret->Hide();
             far->Hide();
         },
         [&] { return std::vector{caretAt, farAt}; }},
        {"a caption's text",
         [&] { caption->SetText(L"Петя Иванов"); },
         [&] { return std::vector{captionAt, caption->GetRect()}; }},
        // Children coming and going in a dialog that covers the window: their own areas.
        {"a picture added",
         [&] { added = screen->CreatePicture(590, 510, L"RetryButton", 2, kWhite); },
         [&] { return std::vector{added->GetRect()}; }},
        {"a picture closed",
         [&] {
             addedAt = added->GetRect();
             added->Close();
         },
         [&] { return std::vector{addedAt}; }},
    };
    for (const Step& step : steps) {
        std::vector<Rect> damaged;
        const Presented frame = PresentOneFrame(native, [&] {
            step.change();
            damaged = step.damaged();
            Frame();
        });
        SCOPED_TRACE(step.name);
        if (damaged.empty()) {
            EXPECT_FALSE(frame.presentedAtAll);
            EXPECT_TRUE(frame.changed.empty());
            continue;
        }
        ASSERT_FALSE(frame.rects.empty());
        EXPECT_LE(frame.rects.size(), kMaxPresentRects);
        // A rectangle may join damaged areas: it lies within the bounds of those it meets.
        for (const Rect& rect : frame.rects) {
            std::optional<Rect> bounds;
            for (const Rect& d : damaged) {
                const Rect pixels = OutwardToPixels(d.Inflate(kSnapMargin), scale);
                if (!pixels.Intersect(rect).IsEmpty())
                    bounds = bounds ? bounds->BoundingWith(pixels) : pixels;
            }
            EXPECT_TRUE(bounds && Inside(rect, *bounds))
                << "presented (" << rect.left << ", " << rect.top << ", " << rect.right << ", "
                << rect.bottom << ")";
        }
        std::size_t uncovered = 0;
        for (const Point& p : frame.changed)
            if (std::none_of(frame.rects.begin(), frame.rects.end(),
                             [&](const Rect& r) { return r.Contains(p.x, p.y); }))
                ++uncovered;
        EXPECT_FALSE(frame.changed.empty()) << "the change shows";
        EXPECT_EQ(uncovered, 0u) << "changed pixels not presented";
    }

    // An outline shown and hidden over the picture: only its lines change, and only they
    // are sent, not the inside it leaves as it was.
    IMPicture* outline = screen->CreatePicture(317, 18, L"171", 4, kWhite);
    Frame();
    const Rect outlineAt = OutwardToPixels(outline->GetRect(), scale);
    const Presented hidden = PresentOneFrame(native, [&] {
        outline->Hide();
        Frame();
    });
    std::int64_t sent = 0;
    for (const Rect& r : hidden.rects) {
        EXPECT_TRUE(Inside(r, outlineAt.Inflate(int(std::ceil(kSnapMargin * scale)))));
        sent += std::int64_t(r.Width()) * r.Height();
    }
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, std::int64_t(outlineAt.Width()) * outlineAt.Height() / 4);

    m_window->SetDirty(true);
    const Presented whole = PresentOneFrame(native, [&] { Frame(); });
    EXPECT_EQ(whole.rects, std::vector<Rect>{window}) << "the whole window marked";
}

// A window of another size: SDL drops the surface and the picture is drawn into the new one,
// letterboxed, and presented whole, bars and all; later changes are presented where the
// picture now lies.
TEST_P(Damage, AWindowOfAnotherSizePresentsTheWholeWindowLetterboxed)
{
    if (!GetParam().windowed)
        GTEST_SKIP() << "full screen keeps the display's size";
    SDL_Window* native = m_window->Native().Handle();
    IMDialog* screen = m_window->CreateDialog(0, 0, 800, 600);
    screen->CreatePicture(0, 0, L"DefaultBackGround", 0, kWhite);
    IMPicture* button = screen->CreatePicture(101, 97, L"SaveAsButton", 2, kWhite);
    Frame();
    SDL_SetWindowSize(native, 1000, 600);
    PumpMessages();
    // A new surface may hold anything (X11 allocates it without clearing where there is no
    // shared memory, as on a remote display).
    SDL_Surface* surface = SDL_GetWindowSurface(native);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    const Presented resized = PresentOneFrame(native, [&] { Frame(); });
    EXPECT_EQ(resized.rects, (std::vector<Rect>{{0, 0, 1000, 600}}));
    for (const Rect bar : {Rect{0, 0, 100, 600}, Rect{900, 0, 1000, 600}})
        for (const Colour c : PresentedDisplay::Pixels(bar))
            ASSERT_EQ(c, kOpaqueBlack) << "a letterbox bar";
    Size size{};
    EXPECT_TRUE(PresentedDisplay::Pixels({0, 0, 1000, 600}) == WindowSurfacePixels(native, size))
        << "all of the new surface presented";

    const Rect at = button->GetRect();
    const Presented hidden = PresentOneFrame(native, [&] {
        button->Hide();
        Frame();
    });
    ASSERT_FALSE(hidden.changed.empty());
    for (const Rect& r : hidden.rects)
        EXPECT_TRUE(Inside(r, at.Inflate(kSnapMargin).Offset(100, 0)));
    for (const Point& p : hidden.changed)
        EXPECT_TRUE(std::any_of(hidden.rects.begin(), hidden.rects.end(),
                                [&](const Rect& r) { return r.Contains(p.x, p.y); }));
    ExpectSameAsFullRedraw("after the new size");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Damage,
    ::testing::Values(Output{"software", "dummy", "software", true, 1.0f},
                      Output{"opengl_fullscreen", "offscreen", "opengl", false, 1.28f},
                      Output{"software_fullscreen", "offscreen", "software", false, 1.28f}),
    [](const ::testing::TestParamInfo<Output>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pestrol::test
