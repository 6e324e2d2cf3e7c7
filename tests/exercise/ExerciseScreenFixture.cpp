/*
 * Fixture that runs the application against a controlled clock and drives it with synthetic SDL
 * mouse events. SetUp makes a resource library from the embedded resources current, creates the
 * App and gives it the TestClock; TearDown releases them in reverse order. The SDL events are
 * queued by Button and Motion and handled only by Pump. Click and Drag take panel content
 * coordinates and turn them into screen points through Reveal, which scrolls using the scroll
 * bar's value. Solve builds on these to dress the pupil control by control.
 */
#include "exercise/ExerciseScreenFixture.h"

#include "gfx/IMResourceManager.h"
#include "platform/window/NativeWindow.h"
#include "gui/IMScroll.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

namespace pestrol::test {

namespace {

// The first seed that SeedFor tries.
constexpr std::time_t kBaseTime = 1796000000;
// Visible height of the scrolling panel content.
constexpr std::int32_t kPanelHeight = 600;
// Controls are this many pixels square, so a click aims 8 pixels in from the corner.
constexpr std::int32_t kControlSize = 16;
// Distance between neighbouring thumb positions of a slider.
constexpr std::int32_t kSliderStep = 49;  // (106 - 8) / 2

// Queues a left-button press or release at p; nothing reacts until the next Pump.
void Button(bool down, Point p)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
}

// With held set, the motion carries the left-button mask, which is what makes it a drag.
void Motion(Point p, bool held)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = p.x;
    e.motion.y = p.y;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    SDL_PushEvent(&e);
}

// Returns N when c is not in the palette.
template <std::size_t N>
int IndexIn(const std::array<Colour, N>& palette, Colour c)
{
    return static_cast<int>(std::find(palette.begin(), palette.end(), c) - palette.begin());
}

}  // namespace

void ExerciseScreen::SetUp()
{
    m_library = std::make_unique<ResourceLibrary>(EmbeddedResources(), std::filesystem::path{});
    ResourceLibrary::SetCurrent(m_library.get());
    m_app = App::Instance(L"00517 Тренажер «Пестроль»", true);
    // Each reading returns the current value and then advances it by step; step 0 freezes it.
    m_app->SetClock([this] {
        const std::uint32_t t = m_clock.now;
        m_clock.now += m_clock.step;
        return t;
    });
    Pump();
}

// The App goes before the library it was created against stops being current.
void ExerciseScreen::TearDown()
{
    App::Release();
    ResourceLibrary::SetCurrent(nullptr);
}

// Tries consecutive seeds from kBaseTime upward and returns the first that fits, so a given filter
// yields the same target on every run.
std::time_t ExerciseScreen::SeedFor(int sex, const std::function<bool(const Appearance&)>& also)
{
    for (std::time_t seed = kBaseTime;; ++seed) {
        Appearance a;
        GenerateTarget(a, seed);
        if (a.Sex == sex && (!also || also(a)))
            return seed;
    }
}

void ExerciseScreen::Open()
{
    m_app->SelectExercise(L"Dialog1");
    m_app->RunNextExercise();
    Pump();
}

// Drains the native queue, then runs one idle pass so that deferred work runs too.
void ExerciseScreen::Pump()
{
    IMWindow& w = Window();
    while (auto m = w.Native().PeekMessage())
        w.WindowProc(*m);
    w.HandleIdle(IMEvent(&w, code::kIdle));
}

// The pointer moves, and is pumped, before the press, so the control under it sees hover before
// the press and release that follow.
void ExerciseScreen::ClickAt(Point p)
{
    Motion(p, false);
    Pump();
    Button(true, p);
    Button(false, p);
    Pump();
}

std::int32_t ExerciseScreen::Scroll()
{
    return Panel().ScrollBar()->GetValue();
}

// A click high on the track at x 292, made only when the panel is not already at the top.
void ExerciseScreen::ScrollToTop()
{
    if (Scroll() != 0)
        ClickAt({292, 100});
}

// Clicks low on the track only from the top, since a scrolled panel is already at its end.
void ExerciseScreen::ScrollToBottom()
{
    if (Scroll() == 0)
        ClickAt({292, 500});
}

// For example, the control at y 790 with the scroll at 0: 806 > 600 scrolls to the bottom (375),
// and the point returned has y 415.
Point ExerciseScreen::Reveal(Point content)
{
    if (content.y < Scroll())
        ScrollToTop();
    if (content.y + kControlSize > Scroll() + kPanelHeight)
        ScrollToBottom();
    return {content.x, content.y - Scroll()};
}

void ExerciseScreen::Click(Point content)
{
    // Aims at the centre: content point plus 8 on each axis.
    const Point at = Reveal(content);
    ClickAt({at.x + kControlSize / 2, at.y + kControlSize / 2});
}

void ExerciseScreen::Drag(Point slider, int from, int to)
{
    // Equal positions skip even the scrolling.
    if (from == to)
        return;
    const Point at = Reveal(slider);
    // Presses 4 pixels into the thumb at position `from`; going from 0 to 2 at x 20 starts at 24
    // and ends at 24 + 98 = 122.
    const Point start{at.x + kSliderStep * from + 4, at.y + 8};
    const Point end{start.x + kSliderStep * (to - from), start.y};
    Motion(start, false);
    Pump();
    Button(true, start);
    Pump();
    Motion(end, true);
    Pump();
    Button(false, end);
    Pump();
}

// p refers to the live pupil appearance, so each comparison sees the effect of the clicks made
// before it.
void ExerciseScreen::Solve(const Appearance& t)
{
    using namespace panel;
    const Appearance& p = Pupil();
    if (t.Sex == kBoy)
        Click(kBoyRadio);
    if (t.Headwear != p.Headwear)
        Click(kHeadwearBox);
    if (t.Glasses != p.Glasses)
        Click(kGlassesBox);
    if (t.Bag != p.Bag)
        Click(kBagBox);
    if (t.HairPresent != p.HairPresent)
        Click(kHairBox);
    // The hair length, type and colour controls are used only when the target has hair.
    if (t.HairPresent) {
        Drag(kHairLengthSlider, p.HairLength, t.HairLength);
        if (t.HairType != p.HairType)
            Click(kBraidsBox);
        Click(Swatch(kHairSwatches, IndexIn(kHairPalette, t.HairColour)));
    }
    Drag(kSleeveSlider, p.SleeveLength, t.SleeveLength);
    // Palettes depend on sex, so the swatch index is looked up in the target sex's palette.
    Click(Swatch(kTopSwatches, IndexIn(kTopPalettes[t.Sex], t.TopColour)));
    if (t.Tie) {
        Click(kTieBox);
        Click(Swatch(kTieSwatches, IndexIn(kTiePalettes[t.Sex], t.TieColour)));
    }
    if (t.BottomType == kSkirt)
        Click(kSkirtRadio);
    Drag(kBottomLengthSlider, p.BottomLength, t.BottomLength);
    Click(Swatch(kBottomSwatches, IndexIn(kBottomPalettes[t.Sex], t.BottomColour)));
    if (t.ShoeType == kHeeledShoes)
        Click(kHeelBox);
    Click(Swatch(kShoeSwatches, IndexIn(kShoePalettes[t.Sex], t.ShoeColour)));
}

// Drawing and the pixel read-back sit between BeginFrame and EndFrame; the read covers the whole
// 800 by 600 window.
std::vector<Colour> ExerciseScreen::Render()
{
    IMResourceManager& manager = *ResourceManager();
    manager.BeginFrame();
    Window().HandleDraw(IMEvent(&Window(), code::kDraw));
    std::vector<Colour> pixels;
    EXPECT_TRUE(manager.ReadFramePixels({0, 0, 800, 600}, pixels));
    manager.EndFrame();
    return pixels;
}

// Returns the first ControlPanel on any layer of the exercise screen. When there is none, it fails
// the test and throws, because it cannot return a reference.
ControlPanel& ExerciseScreen::Panel()
{
    IMDialog* screen = m_app->ExerciseDialog();
    for (const auto& [layer, list] : screen->Children())
        for (IMControl* child : list)
            if (auto* panel = dynamic_cast<ControlPanel*>(child))
                return *panel;
    ADD_FAILURE() << "no control panel on the exercise screen";
    throw std::logic_error("no panel");
}

}  // namespace pestrol::test
