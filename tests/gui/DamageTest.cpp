#include "gfx/IMResourceManager.h"
#include "gfx/IMTextView.h"
#include "gui/IMButtonBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMWindow.h"
#include "platform/window/NativeWindow.h"
#include "platform/resources/ResourceLibrary.h"
#include "TestResources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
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
// offscreen driver's 1024 x 768 display, a scale of 1.28.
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
    std::vector<Colour> Picture()
    {
        const float scale = ResourceManager()->OutputScale();
        const Rect all{0, 0, int(std::floor(800 * scale)), int(std::floor(600 * scale))};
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
    Frame();
    EXPECT_EQ(frames, 1) << "nothing changed, nothing drawn";
    near->Hide();
    Frame();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(farDrawn, 1) << "drawn again, far from the change";
    m_window->SetDirty(true);
    Frame();
    EXPECT_EQ(farDrawn, 2) << "the whole window marked draws everything";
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

INSTANTIATE_TEST_SUITE_P(
    Outputs, Damage,
    ::testing::Values(Output{"software", "dummy", "software", true, 1.0f},
                      Output{"opengl_fullscreen", "offscreen", "opengl", false, 1.28f},
                      Output{"software_fullscreen", "offscreen", "software", false, 1.28f}),
    [](const ::testing::TestParamInfo<Output>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pestrol::test
