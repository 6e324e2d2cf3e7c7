/*
 * Runs the appearance exercise. Init draws a target into a hidden frame and registers the builder
 * of the exercise screen. Each exercise screen shows the frame, restarts the mark and timers and
 * makes a pupil figure whose changes reach OnFigureChanged. There the attributes are timed, and a
 * match writes the report rows, chimes, praises and replaces the target. The instruction screen
 * shows the same frame under a narration. m_instructionFinished makes its closing prompt come at
 * most once, and m_exerciseShowsTarget decides whether closing it hides the frame.
 */
#include "exercise/App.h"

#include "exercise/BlinkingHighlight.h"
#include "exercise/ControlPanel.h"
#include "gfx/IMResourceManager.h"
#include "platform/base/DebugTrace.h"
#include "platform/window/NativeWindow.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <sstream>

namespace pestrol {

namespace {

// A 188 by 316 frame at (320, 20).
constexpr Rect kTargetFrame{320, 20, 320 + 188, 20 + 316};
constexpr std::int32_t kTargetFrameLayer = 50;
constexpr float kTargetScale = 0.7f;
constexpr Rect kFigureContainer{300, 0, 300 + 250, 467};
// Moments in the narration, in milliseconds, at which OnNarrationLabel shows its highlights.
constexpr std::uint32_t kTargetLabel = 2500;
constexpr std::uint32_t kPanelLabel = 8960;
constexpr Point kPraiseCloud{200, 100};

// -1 when the colour is not in the row. A boy target keeps white hair, absent from kHairPalette,
// so it reads -1; a girl's white tie matches her all-white row at 0.
template <std::size_t N>
int SwatchOf(const std::array<Colour, N>& palette, Colour colour)
{
    const auto at = std::find(palette.begin(), palette.end(), colour);
    return at == palette.end() ? -1 : static_cast<int>(at - palette.begin());
}

// One line a test driving the real program can read: what to click for this target,
// colours as their swatch's place in the row (0 to 3).
std::wstring DescribeTarget(const Appearance& a)
{
    std::wostringstream line;
    line << L"target: Sex=" << a.Sex << L" SleeveLength=" << a.SleeveLength
         << L" BottomLength=" << a.BottomLength << L" BottomType=" << a.BottomType
         << L" ShoeType=" << a.ShoeType << L" Tie=" << a.Tie << L" HairPresent=" << a.HairPresent
         << L" Glasses=" << a.Glasses << L" Headwear=" << a.Headwear << L" Bag=" << a.Bag
         << L" HairLength=" << a.HairLength << L" HairType=" << a.HairType
         << L" ShoeColour=" << SwatchOf(kShoePalettes[a.Sex], a.ShoeColour)
         << L" BottomColour=" << SwatchOf(kBottomPalettes[a.Sex], a.BottomColour)
         << L" TopColour=" << SwatchOf(kTopPalettes[a.Sex], a.TopColour)
         << L" TieColour=" << SwatchOf(kTiePalettes[a.Sex], a.TieColour)
         << L" HairColour=" << SwatchOf(kHairPalette, a.HairColour) << L"\n";
    return line.str();
}

long StopSound(std::uint32_t sound)
{
    ResourceManager()->StopSound(sound);
    return 0;
}

}  // namespace

App::App()
{
    m_resourceNumber = L"00517";
    m_exerciseTitle = L"Тренажер «Пестроль»";
    m_description =
        L"   Тренажёр позволяет изменять внешность нарисованного человека. Левая половина экрана — это панель управления, а в правой половине нарисован мальчик или девочка, немного сдвинутые вправо и вниз. Слева и выше рисунка показан вариант внешности, который задумал компьютер.\n"
        L"   Задача ученика — с помощью панели управления повторить вариант компьютера: выбрать пол, одежду, обувь, причёску и все цвета. Перед работой с тренажёром желательно показать ученикам другую анимацию этого же курса.";
}

long App::Restart()
{
    // Cleared before the base restart so the frame does not stay over whatever screen comes next.
    m_exerciseShowsTarget = false;
    m_targetFrame->Hide();
    return IMApp::Restart();
}

long App::Init()
{
    using boost::placeholders::_1;
    // Seeded from calendar seconds, so targets drawn in the same second are the same.
    PrepareTarget(CalendarSeconds());
    RegisterExercise(L"Dialog1", boost::bind(&App::BuildExerciseScreen, this, _1));
    return 0;
}

void App::PrepareTarget(std::time_t now)
{
    const Rect& r = kTargetFrame;
    m_targetFrame = m_window->CreateDialog(r.left, r.top, r.Width(), r.Height(), kTargetFrameLayer);
    m_targetFrame->CreatePicture(0, 0, L"160");
    m_target = std::make_unique<girlview>(m_targetFrame);
    m_target->scaleX = kTargetScale;
    m_target->scaleY = kTargetScale;
    // The figure is scaled and drawn at its defaults, then hidden, before GenerateTarget sets its
    // appearance.
    m_target->Refresh();
    m_targetFrame->Hide();
    GenerateTarget(*m_target, now);
    if (DebugTracesEnabled())
        DebugTrace(DescribeTarget(m_target->GetAppearance()));
}

void App::ReplaceTarget(std::time_t now)
{
    // The old frame is closed and its figure dropped before PrepareTarget builds a new, hidden
    // one; the next exercise screen shows it.
    m_targetFrame->Close();
    m_target.reset();
    PrepareTarget(now);
}

void App::BuildExerciseScreen(IMDialog* screen)
{
    using boost::placeholders::_1;
    ShowCursor(true);
    // The attempt starts now; the figure gets pointers to m_mark and m_timers, so OnFigureChanged
    // times through this same state.
    m_mark = m_clock();
    m_timers.fill({});
    m_exerciseShowsTarget = true;
    m_targetFrame->Show();

    auto* panel = new ControlPanel(screen);
    screen->CreatePicture(300, 0, L"158");

    const Rect& r = kFigureContainer;
    IMDialog* container = screen->CreateDialog(r.left, r.top, r.Width(), r.Height());
    // Replaces the previous screen's figure, which is destroyed here.
    m_pupil = std::make_unique<girlview>(container);
    m_pupil->markTime = &m_mark;
    m_pupil->timers = &m_timers;
    m_pupil->Changed.connect(boost::bind(&App::OnFigureChanged, this, _1));

    panel->Build(m_pupil.get(), container);
}

void App::OnFigureChanged(const girlview* pupil)
{
    TimeAttributes(pupil->GetAppearance(), m_target->GetAppearance(), *pupil->markTime,
                   *pupil->timers, m_clock);
    if (AppearancesEqual(*pupil, *m_target))
        CompleteAttempt();
}

void App::CompleteAttempt()
{
    // One report row per attribute, in kAttributeLabels order, flushed together once.
    for (int i = 0; i < kAttributeCount; ++i)
        AddReportRow(std::wstring(kAttributeLabels[i]), std::to_wstring(m_timers[i].time),
                     L"Number");
    FlushReportRows();
    IMResourceManager* manager = ResourceManager();
    const std::uint32_t chime = manager->CreateSound(L"167");
    // A sound number of 0 means the chime could not be made.
    if (chime != 0) {
        manager->OnSoundEnd(chime, boost::bind(&App::Praise, this, kPraiseCloud.x, kPraiseCloud.y));
        manager->PlaySound(chime);
    } else {
        // Without its chime the praise comes at once rather than never.
        Praise(kPraiseCloud.x, kPraiseCloud.y);
    }
    // Cleared before ReplaceTarget, so an instruction closed later hides the new frame.
    m_exerciseShowsTarget = false;
    ReplaceTarget(CalendarSeconds());
}

long App::ShowInstruction(IMDialog* dialog)
{
    using boost::placeholders::_2;
    // Cleared so the first end of this narration brings the prompt; the pointer is hidden until
    // FinishInstruction gives it back.
    m_instructionFinished = false;
    ShowCursor(false);
    dialog->CreatePicture(0, 0, L"169");
    m_targetFrame->Show();
    IMResourceManager* manager = ResourceManager();
    const std::uint32_t narration = manager->CreateSound(L"163");
    manager->OnSoundEnd(narration, boost::bind(&App::OnInstructionFinished, this, dialog));
    for (std::uint32_t time : {kTargetLabel, kPanelLabel})
        manager->AddLabel(narration, time, boost::bind(&OnNarrationLabel, _2, dialog));
    manager->PlaySound(narration);
    dialog->Closed.connect(boost::bind(&StopSound, narration));
    dialog->Closed.connect(boost::bind(&App::OnInstructionClosed, this));
    // Without a narration its end never comes, so the instruction finishes at once.
    if (narration == 0)
        OnInstructionFinished(dialog);
    return 0;
}

bool App::FinishInstruction()
{
    if (m_instructionFinished)
        return false;
    m_instructionFinished = true;
    ShowCursor(true);
    return true;
}

long App::OnInstructionFinished(IMDialog* dialog)
{
    // Closing the instruction first sets the flag, so a narration ending afterwards shows no
    // prompt.
    if (FinishInstruction())
        ShowClosingPrompt(dialog);
    return 0;
}

// The target frame belongs to the exercise: over any other screen it goes with the
// instruction that showed it.
long App::OnInstructionClosed()
{
    FinishInstruction();
    if (!m_exerciseShowsTarget)
        m_targetFrame->Hide();
    return 0;
}

long OnNarrationLabel(std::uint32_t time, IMDialog* instruction)
{
    if (time == kTargetLabel) {
        // Just outside the target frame's corner at (320, 20).
        IMPicture* highlight = ShowBlinkingHighlight(MainWindow(), {317, 18}, L"171", 60);
        // It lies in the main window: it must not outlive the instruction.
        instruction->Closed.connect(boost::bind(&IMControl::Close, highlight));
    } else if (time == kPanelLabel) {
        ShowBlinkingHighlight(instruction, {0, 0}, L"170", 2);
    }
    return 0;
}

}  // namespace pestrol
