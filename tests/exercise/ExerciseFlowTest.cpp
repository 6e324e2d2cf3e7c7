#include "exercise/ExerciseScreenFixture.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/IMResourceManager.h"
#include "platform/window/NativeWindow.h"
#include "report/ReportTestSupport.h"
#include "screens/PraiseScreen.h"
#include "screens/ScreenTestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace pestrol::test {
namespace {

using Clock = std::chrono::steady_clock;

int CursorCount()
{
    ShowCursor(true);
    return ShowCursor(false);
}

// The exercise with its frame: the start screen, the narrated instruction, the praise and
// the end screen, with the pupil's report in a private shared folder.
class ExerciseFlow : public ExerciseScreen {
protected:
    void SetUp() override
    {
        m_environment = std::make_unique<ScopedEnvironment>("PESTROL_SHARED_DIR",
                                                            m_shared.Path().c_str());
        ExerciseScreen::SetUp();
    }
    void TearDown() override
    {
        ExerciseScreen::TearDown();
        m_environment.reset();
    }

    void Key(std::uint32_t key)
    {
        Window().WindowProc({msg::kKeyDown, key, 0});
        if (key == vk::kReturn || key == vk::kEscape)
            Window().WindowProc({msg::kChar, key, 0});
        Window().WindowProc({msg::kKeyUp, key, 0});
        Pump();
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            Window().WindowProc({msg::kChar, static_cast<std::uint32_t>(c), 1});
        Pump();
    }
    // Runs the loop in real time, timers and sounds included, until `done` or `seconds`.
    bool RunUntil(const std::function<bool()>& done, double seconds)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            Pump();
            Window().FireTimers();
            SDL_Delay(2);
        }
        return true;
    }
    std::vector<IMDialog*> Screens() const
    {
        std::vector<IMDialog*> screens;
        for (IMControl* child : m_app->Window()->Children().at(0))
            if (auto* dialog = dynamic_cast<IMDialog*>(child))
                screens.push_back(dialog);
        return screens;
    }
    // The first instruction, over the start screen the name was entered in.
    IMDialog* BeginInstruction(const std::wstring& name = L"Зайцева")
    {
        m_app->ShowStartScreen();
        Pump();
        Type(name);
        Key(vk::kReturn);
        return Screens().back();
    }
    static std::vector<IMPicture*> PicturesIn(IMDialog* dialog, std::int32_t layer)
    {
        std::vector<IMPicture*> pictures;
        if (auto it = dialog->Children().find(layer); it != dialog->Children().end())
            for (IMControl* child : it->second)
                if (auto* picture = dynamic_cast<IMPicture*>(child))
                    pictures.push_back(picture);
        return pictures;
    }
    int PlayingSounds() const
    {
        int playing = 0;
        for (std::uint32_t id = 1; id < 256; ++id)
            if (CSoundStream* stream = ResourceManager()->FindStream(id))
                playing += stream->IsPlaying() ? 1 : 0;
        return playing;
    }
    void Snapshot(const std::string& name)
    {
        Pump();
        std::filesystem::create_directories("screens");
        ASSERT_TRUE(WritePngFile(std::filesystem::path("screens") / (name + ".png"), 800, 600,
                                 Render()));
    }

    TempFolder m_shared;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

TEST_F(ExerciseFlow, TheInstructionShowsTheExerciseScreenWithTheRealTargetAndNarrates)
{
    const int cursor = CursorCount();
    IMDialog* instruction = BeginInstruction();
    const std::vector<IMPicture*> pictures = PicturesIn(instruction, 0);
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.front()->GetRect(), (Rect{0, 0, 800, 600})) << "picture 169";
    EXPECT_FALSE(m_app->TargetFrame()->IsHidden()) << "the real target over the picture's";
    EXPECT_EQ(PlayingSounds(), 1) << "the narration";
    EXPECT_EQ(CursorCount(), cursor - 1) << "the pointer hides while the narration shows";

    OnNarrationLabel(2500, instruction);
    Snapshot("instruction-target-highlight");
    OnNarrationLabel(8960, instruction);
    OnNarrationLabel(5000, instruction);
    Pump();
    const std::vector<IMPicture*> frame = PicturesIn(&Window(), 60);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0]->GetRect(), (Rect{317, 18, 507, 336}));
    const std::vector<IMPicture*> panel = PicturesIn(instruction, 2);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0]->GetRect(), (Rect{0, 0, 300, 600}));
    Snapshot("instruction-panel-highlight");

    Key(vk::kSpace);
    EXPECT_EQ(Screens().back(), instruction) << "Space does nothing before the prompt";
    // By the narration's end both highlights have blinked out.
    ASSERT_TRUE(RunUntil([&] { return PicturesIn(&Window(), 60).empty()
                                   && PicturesIn(instruction, 2).empty(); }, 5));
    m_app->OnInstructionFinished(instruction);
    m_app->OnInstructionFinished(instruction);
    Pump();
    EXPECT_EQ(PicturesIn(instruction, 1000).size(), 3u) << "the prompt comes once";
    EXPECT_EQ(CursorCount(), cursor);
    Snapshot("closing-prompt");
    Key(vk::kSpace);
    EXPECT_EQ(Screens().back(), m_app->ExerciseDialog()) << "Space starts the exercise";
}

TEST_F(ExerciseFlow, AHighlightBlinksThreeTimesAndClosesAfter1750Ms)
{
    IMDialog* instruction = BeginInstruction();
    OnNarrationLabel(2500, instruction);
    Pump();
    IMPicture* highlight = PicturesIn(&Window(), 60).at(0);
    EXPECT_FALSE(highlight->IsHidden()) << "added visible";
    std::vector<bool> hidden;
    highlight->Hidden.connect([&](const IMEvent&) { hidden.push_back(true); return 0L; });
    highlight->Shown.connect([&](const IMEvent&) { hidden.push_back(false); return 0L; });
    bool closed = false;
    highlight->Closed.connect([&](const IMEvent&) { closed = true; return 0L; });
    const auto start = Clock::now();
    ASSERT_TRUE(RunUntil([&] { return closed; }, 5));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_EQ(hidden, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_GE(took.count(), 1750);
    Pump();
    EXPECT_TRUE(PicturesIn(&Window(), 60).empty());
}

// The real message loop, from the instruction's start: when does each highlight appear on
// the presented frames and when has it left them? Times in ms from the start.
struct Seen {
    int from = -1;
    int until = -1;
};

class ExerciseLoop : public ExerciseFlow {
protected:
    // Runs `begin`, then the real loop until `ms` from then, noting on every drawn frame
    // whether each of `shown` holds.
    void RunLoop(int ms, const std::vector<std::function<bool()>>& shown, std::vector<Seen>& seen,
                 const std::function<void()>& begin = [] {})
    {
        seen.assign(shown.size(), {});
        const auto start = Clock::now();
        begin();
        const auto now = [&] {
            return static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        };
        auto frames = Window().Drawn.connect([&](const IMEvent&) {
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (shown[i]() && seen[i].from < 0)
                    seen[i].from = now();
                else if (!shown[i]() && seen[i].from >= 0 && seen[i].until < 0)
                    seen[i].until = now();
            }
            return 0L;
        });
        const std::int32_t stop = Window().AddTimer(static_cast<std::uint32_t>(ms));
        Window().ConnectTimer(stop, [&](const IMEvent&) {
            Window().RemoveTimer(stop);
            Window().Native().PostQuit();
            return 0L;
        });
        RunMessageLoop(Window());
        frames.disconnect();
    }
};

TEST_F(ExerciseLoop, TheNarrationsHighlightsLeaveTheScreenOnTime)
{
    IMDialog* instruction = nullptr;
    std::vector<Seen> seen;
    // Blinking or not, a highlight is there until it closes.
    RunLoop(11000,
            {[&] { return !PicturesIn(&Window(), 60).empty(); },
             [&] { return !PicturesIn(instruction, 2).empty(); }},
            seen, [&] { instruction = BeginInstruction(); });
    m_app->OnInstructionFinished(instruction); // the pointer comes back
    struct Expected {
        const char* name;
        int from;
        int until;
    };
    const Expected expected[] = {{"the target frame's outline", 2500, 4250},
                                 {"the panel's tint", 8960, 10710}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        // The narration's clock starts once its first second is decoded, and a highlight's
        // picture is decoded when it appears: both take a little while.
        EXPECT_GE(seen[i].from, expected[i].from);
        EXPECT_LE(seen[i].from, expected[i].from + 150) << "the narration's label came late";
        // Its timers run from when it was made, so it stays its whole time after the label.
        // The frames that show it and that take it away may both come late on a busy
        // machine, by up to a quarter of a second here: a highlight that stays longer than
        // that is a fault, not the machine.
        EXPECT_GE(seen[i].until, expected[i].until - 20) << "gone before its time";
        EXPECT_LE(seen[i].until - seen[i].from, expected[i].until - expected[i].from + 250)
            << "still on the screen after it closed";
    }
}

TEST_F(ExerciseLoop, TheSpaceBarMarkFirstBlinksAfterHalfASecond)
{
    IMDialog* instruction = BeginInstruction();
    IMPicture* mark = nullptr;
    std::vector<Seen> seen;
    RunLoop(800,
            {[&] {
                 const std::vector<IMPicture*> prompt = PicturesIn(instruction, 1000);
                 mark = prompt.size() == 3 ? prompt[2] : mark;
                 return mark != nullptr && !mark->IsHidden();
             }},
            seen, [&] { m_app->OnInstructionFinished(instruction); });
    ASSERT_NE(mark, nullptr);
    ASSERT_GE(seen[0].from, 0) << "the prompt shows the mark at first";
    // From the prompt's start, not from the first frame drawn: on a busy machine that frame
    // comes late, and the mark's half second does not wait for it. The upper bound leaves
    // room for a late frame and still tells a half second from a whole blink period.
    ASSERT_GE(seen[0].until, 0) << "the mark never blinked";
    EXPECT_GE(seen[0].until, 480) << "the mark blinked before half a second";
    EXPECT_LT(seen[0].until, 800) << "the first blink came late";
}

TEST_F(ExerciseFlow, EscDuringTheNarrationStopsItAndTakesTheHighlightsAlong)
{
    const int cursor = CursorCount();
    IMDialog* instruction = BeginInstruction();
    OnNarrationLabel(2500, instruction);
    Key(vk::kEscape);
    EXPECT_EQ(PlayingSounds(), 0) << "the narration stopped, no prompt spoken";
    EXPECT_TRUE(PicturesIn(&Window(), 60).empty()) << "the frame's highlight went too";
    ASSERT_NE(m_app->ExerciseDialog(), nullptr);
    EXPECT_EQ(Screens().back(), m_app->ExerciseDialog());
    EXPECT_FALSE(m_app->TargetFrame()->IsHidden());
    EXPECT_GE(CursorCount(), cursor) << "the pointer is back";
    const int after = CursorCount();
    m_app->OnInstructionFinished(instruction);  // the narration's end, late
    EXPECT_EQ(CursorCount(), after);
}

TEST_F(ExerciseFlow, FOneRepeatsTheInstructionOverTheExerciseAndAnyKeyClosesIt)
{
    BeginInstruction();
    Key(vk::kEscape);
    IMDialog* exercise = m_app->ExerciseDialog();
    Key(vk::kF1);
    IMDialog* repeated = Screens().back();
    ASSERT_NE(repeated, exercise);
    EXPECT_EQ(PlayingSounds(), 1);
    Key('A');
    EXPECT_EQ(Screens().back(), exercise);
    EXPECT_EQ(PlayingSounds(), 0);
    EXPECT_EQ(m_app->ExtraInstructionCount(), 1);
}

// F1 over any screen shows the real target with the instruction; once the instruction
// closes, the frame stays only over the exercise it belongs to.
TEST_F(ExerciseFlow, TheTargetFrameLeavesWithARepeatedInstructionExceptOverTheExercise)
{
    const struct {
        const char* screen;
        std::function<void()> show;
        bool keepsTarget;
    } cases[] = {{"start", [&] { m_app->ShowStartScreen(); }, false},
                 {"end", [&] { m_app->ShowEndScreen(); }, false},
                 {"exercise", [&] { BeginInstruction(); Key(vk::kEscape); }, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        c.show();
        Pump();
        const IMDialog* screen = Screens().back();
        for (const bool down : {true, false})
            PushKey(SDL_SCANCODE_F1, down);
        Pump();
        ASSERT_NE(Screens().back(), screen) << "the instruction over the screen";
        EXPECT_FALSE(m_app->TargetFrame()->IsHidden()) << "with the real target";
        for (const bool down : {true, false})
            PushKey(SDL_SCANCODE_SPACE, down);
        Pump();
        ASSERT_EQ(Screens().back(), screen) << "the next key closed it";
        EXPECT_EQ(!m_app->TargetFrame()->IsHidden(), c.keepsTarget);
    }
}

TEST_F(ExerciseFlow, SolvingRunsThroughTheChimeAndThePraiseToTheEndScreenAndTheReport)
{
    BeginInstruction(L"Соколов");
    Key(vk::kEscape);
    IMDialog* exercise = m_app->ExerciseDialog();
    ASSERT_NE(exercise, nullptr);
    const Appearance target = Target();
    const IMDialog* oldFrame = m_app->TargetFrame();
    Solve(target);
    ASSERT_TRUE(AppearancesEqual(Pupil(), target));
    EXPECT_NE(m_app->TargetFrame(), oldFrame) << "the next target is prepared";
    EXPECT_TRUE(m_app->TargetFrame()->IsHidden());
    EXPECT_EQ(PlayingSounds(), 1) << "the chime";

    // The praise's cartoon, wherever a screen holds one.
    auto cartoon = [&]() -> IMVideo* {
        for (IMDialog* d : Screens())
            for (const auto& [layer, list] : d->Children())
                for (IMControl* c : list)
                    if (auto* video = dynamic_cast<IMVideo*>(c))
                        return video;
        return nullptr;
    };
    ASSERT_TRUE(RunUntil([&] { return cartoon() != nullptr; }, 5)) << "praise after the chime";
    ASSERT_TRUE(RunUntil([&] { return cartoon()->GetCurrentFrame() > 6; }, 5));
    Snapshot("praise-cartoon");
    ASSERT_TRUE(RunUntil([&] { return m_app->ExerciseDialog() == nullptr; }, 30))
        << "the cartoon's end closes the exercise";
    Pump();
    EXPECT_EQ(cartoon(), nullptr);
    ASSERT_EQ(Screens().size(), 1u) << "the end screen alone";
    Snapshot("end-after-solving");

    m_app->Results().SaveReport();
    const std::string path = m_shared / "VESK/00517 Тренажер «Пестроль».xls";
    const Rows rows = SheetRows(path).at(L"Соколов");
    ASSERT_EQ(rows.size(), 21u) << "start, 17 times, count, total, empty";
    EXPECT_EQ(rows[0][0], L"Время начала работы с упражнением");
    for (int i = 0; i < kAttributeCount; ++i) {
        const auto& row = rows[1 + i];
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0], kAttributeLabels[i]);
        EXPECT_GE(std::stoi(row[1]), -1);
    }
    EXPECT_EQ(rows[18][1], L"0") << "no extra instruction";
    EXPECT_TRUE(rows[20].empty() || rows[20][0].empty());
}

TEST_F(ExerciseFlow, RetryFromTheExitMenuHidesTheTargetAndTheNextAttemptFacesItAgain)
{
    BeginInstruction(L"Орлова");
    Key(vk::kEscape);
    const IMDialog* frame = m_app->TargetFrame();
    const Appearance target = Target();
    Key(vk::kF12);
    Pump();
    ClickAt({332 + 10 + 54, 200 + 20 + 23});  // the menu's Retry
    EXPECT_EQ(m_app->ExerciseDialog(), nullptr);
    EXPECT_TRUE(m_app->TargetFrame()->IsHidden());
    ASSERT_EQ(Screens().size(), 2u) << "the end screen, then the start screen above it";
    Type(L"Орлова");
    Key(vk::kReturn);
    Key(vk::kEscape);
    EXPECT_EQ(m_app->TargetFrame(), frame);
    EXPECT_TRUE(AppearancesEqual(Target(), target)) << "the same target";
    EXPECT_FALSE(m_app->TargetFrame()->IsHidden());
}

}  // namespace
}  // namespace pestrol::test
