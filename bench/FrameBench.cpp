// Frames of the real screens through the real window: a caret blink that draws only the
// caret's area, a full redraw of the exercise screen, and the phases of start-up.
#include "exercise/App.h"
#include "platform/window/NativeWindow.h"
#include "gfx/IMResourceManager.h"
#include "gui/IMStaticPictureBase.h"
#include "platform/resources/ResourceLibrary.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace pestrol;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The exercise's application on SDL's dummy driver and software renderer, 800 x 600.
class Program {
public:
    Program()
        : m_library(EmbeddedResources(), {})
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ResourceLibrary::SetCurrent(&m_library);
    }
    ~Program()
    {
        if (m_app != nullptr)
            App::Release();
        ResourceLibrary::SetCurrent(nullptr);
    }
    App& Start()
    {
        m_app = App::Instance(L"00517 Тренажер «Пестроль»", true);
        return *m_app;
    }
    IMWindow& Window() { return *m_app->Window(); }
    // One pass of the loop without its wait.
    void Pass()
    {
        while (auto m = Window().Native().PeekMessage())
            Window().WindowProc(*m);
        Window().FireTimers();
        Window().HandleIdle(IMEvent(&Window(), code::kIdle));
        Window().Render();
    }

private:
    ResourceLibrary m_library;
    App* m_app = nullptr;
};

// The start screen's caret shown and hidden: each frame draws the caret's area over the
// screen and presents it.
void BM_CaretBlinkDamageLimited(benchmark::State& state)
{
    Program program;
    program.Start().ShowStartScreen();
    program.Pass();
    IMPicture* caret = program.Window().CreatePicture(175, 592, L"EditBarKaretka", 1);
    program.Pass();
    for (auto _ : state) {
        caret->IsHidden() ? caret->Show() : caret->Hide();
        program.Window().Render();
    }
}
BENCHMARK(BM_CaretBlinkDamageLimited)->Unit(benchmark::kMillisecond);

// The exercise screen (panel, target frame, figure) drawn whole, as after a device reset.
void BM_FullRedrawExerciseScreen(benchmark::State& state)
{
    Program program;
    App& app = program.Start();
    app.SelectExercise(L"Dialog1");
    app.RunNextExercise();
    program.Pass();
    program.Pass();
    for (auto _ : state) {
        program.Window().SetDirty(true);
        program.Window().Render();
    }
}
BENCHMARK(BM_FullRedrawExerciseScreen)->Unit(benchmark::kMillisecond);

// Start-up to the first frame, phase by phase (ms): the window with its renderer and skin
// and the exercise's first target, the start screen, its first frame.
void BM_StartupPhases(benchmark::State& state)
{
    double made = 0, built = 0, drawn = 0;
    for (auto _ : state) {
        Program program;
        const auto t0 = Clock::now();
        App& app = program.Start();
        const auto t1 = Clock::now();
        app.ShowStartScreen();
        const auto t2 = Clock::now();
        program.Pass();
        const auto t3 = Clock::now();
        made += Ms(t0, t1);
        built += Ms(t1, t2);
        drawn += Ms(t2, t3);
    }
    const double n = double(state.iterations());
    state.counters["window_renderer_exercise_ms"] = made / n;
    state.counters["start_screen_ms"] = built / n;
    state.counters["first_frame_ms"] = drawn / n;
}
BENCHMARK(BM_StartupPhases)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
