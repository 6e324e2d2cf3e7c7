/*
 * Runs the frame shared by every exercise program. A single process-wide object, made by Acquire
 * and counted until the last Release, owns the main window and the pupil's ResultsRecord. The main
 * flow is a chain of dialogs tied by their Closed signals: the start screen takes a name and opens
 * the report, and the instruction's close calls RunNextExercise. Each exercise dialog's close runs
 * the next one in the name order of m_exercises, and an empty current name leads to the end
 * screen, whose Retry or Enter begins again. F1, F12 and Ctrl with the credits key act from any
 * screen. The report is saved on the window's Closed, on Release and through atexit.
 */
#include "app/IMAppFrame.h"

#include "gui/IMEditBar.h"
#include "gui/IMTextEdit.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugTrace.h"
#include "platform/base/EndingSignals.h"
#include "platform/base/Random.h"
#include "platform/window/NativeWindow.h"
#include "report/ReportPrinter.h"
#include "report/ReportText.h"
#include "report/ResultsRecord.h"
#include "screens/CreditsScreen.h"
#include "screens/EndScreen.h"
#include "screens/ExitMenu.h"
#include "screens/IMSaveAsDialog.h"
#include "screens/IMSelectPrinterDialog.h"
#include "screens/InstructionScreen.h"
#include "screens/PraiseScreen.h"
#include "screens/StartScreen.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cstdlib>

namespace pestrol {

IMAppFrame::IMAppFrame() = default;

// Another frame object (one made only for its texts) leaves the process's object alone.
IMAppFrame::~IMAppFrame()
{
    // Clearing the pointer keeps SaveAtExit away from a deleted object and lets a later Acquire
    // make a new one.
    if (s_instance == this)
        s_instance = nullptr;
}

IMAppFrame* IMAppFrame::Acquire(const std::wstring& title, bool windowed,
                                const std::function<IMAppFrame*()>& make)
{
    // Only the first call, or the first after the last Release, runs `make` and Create; `title`
    // and `windowed` of later calls are ignored. Every call adds one reference for Release to take
    // back.
    if (s_instance == nullptr) {
        s_instance = make();
        s_instance->Create(title, windowed);
    }
    ++s_references;
    return s_instance;
}

void IMAppFrame::Create(const std::wstring& title, bool windowed)
{
    using boost::placeholders::_1;
    m_window = CreateMainWindow(std::nullopt, title, windowed);
    // The results exist before the key handlers and Init, which both use them.
    m_results = std::make_unique<ResultsRecord>(title);
    // These slots are connected before any instruction's closing slot, so signals2 calls them
    // first on each key press; OnRepeatInstructionKey relies on this order.
    m_window->KeyDown.connect(boost::bind(&IMAppFrame::OnRepeatInstructionKey, this, _1));
    m_window->KeyDown.connect(boost::bind(&IMAppFrame::OnExitKey, this, _1));
    m_window->KeyDown.connect(boost::bind(&IMAppFrame::ShowCredits, this, _1));
    // Whatever ends the program through the window's Close keeps the pupil's rows.
    m_window->Closed.connect([this](const IMEvent&) {
        m_results->SaveReport();
        return 0L;
    });
    // The static below registers SaveAtExit once per process, even when the object is made again
    // after a Release; a failed registration only leaves its flag false.
    EndOnHangUp();
    // Xlib ends the program with exit() when the X server's connection is lost.
    static const bool saveAtExit = std::atexit(&IMAppFrame::SaveAtExit) == 0;
    (void)saveAtExit;
    m_windowTitle = title;
    // Init runs last, so the exercise's override finds the window, the results and the title in
    // place.
    Init();
    TraceStartPhase("exercise prepared");
    // Seeded with calendar seconds, so praise picks differ between runs started at different
    // seconds.
    Srand(static_cast<unsigned int>(CalendarSeconds()));
}

void IMAppFrame::Release()
{
    // A Release with no reference left is ignored, and only the call taking the count from 1 to 0
    // goes on. Example: two Instance calls, then two Release calls; the second Release deletes.
    if (s_references == 0 || --s_references != 0)
        return;
    IMAppFrame* app = s_instance;
    delete app->m_window;
    app->m_window = nullptr;
    app->m_results.reset();  // saves what is not saved yet
    // The destructor clears s_instance, so a later Acquire makes a fresh object.
    delete app;
}

void IMAppFrame::SaveAtExit()
{
    // Both are checked because Release resets the results before deleting the object, and the exit
    // handler may run after either.
    if (s_instance != nullptr && s_instance->m_results)
        s_instance->m_results->SaveReport();
}

void IMAppFrame::AddReportRow(const std::wstring& label, const std::wstring& value,
                              const std::wstring& type)
{
    m_results->AddReportRow(label, value, type);
}

void IMAppFrame::FlushReportRows()
{
    m_results->FlushRows();
}

int IMAppFrame::ExtraInstructionCount() const
{
    return m_results->ExtraInstructionCalls();
}

long IMAppFrame::Restart()
{
    CloseExitMenu();
    // Gives 1 and does nothing more than close the menu when no exercise dialog is up: on the
    // start screen, during the instruction or on the end screen.
    if (m_exerciseDialog == nullptr)
        return 1;
    m_exerciseDialog->Close();
    // The map is ordered by name, so its first key runs first; with no exercises the name becomes
    // empty and the next run goes to the end screen.
    m_currentExercise = m_exercises.empty() ? std::wstring() : m_exercises.begin()->first;
    m_exerciseDialog = nullptr;
    ShowStartScreen();
    return 0;
}

long IMAppFrame::OnExitKey(const IMKeyboardEvent& e)
{
    // ShowExitMenu itself ignores a press while a menu is open.
    if (e.m_wParam == vk::kF12 && !IsAutoRepeat(e))
        ShowExitMenu();
    return 0;
}

void IMAppFrame::RegisterExercise(const std::wstring& name, ExerciseBuilder builder)
{
    // An empty name is refused because an empty current name means the list is done.
    if (name.empty())
        return;
    // emplace keeps the first builder under a name; the same name registered again changes
    // nothing.
    m_exercises.emplace(name, std::move(builder));
    // Later registrations do not move the current name, so a name that sorts before the first one
    // registered only runs once the end screen or Restart resets to the map's first key.
    if (m_currentExercise.empty())
        SelectExercise(name);
}

void IMAppFrame::SelectExercise(const std::wstring& name)
{
    // Unknown names are ignored, so the current name is always a registered key or empty.
    if (m_exercises.contains(name))
        m_currentExercise = name;
}

long IMAppFrame::RunNextExercise()
{
    // Cleared first, so Restart and Praise never close a dialog that has already closed, even when
    // this call runs nothing.
    m_exerciseDialog = nullptr;
    // A frozen window runs nothing and keeps the current name for a later call.
    if (m_window->IsFrozen())
        return 0;
    ShowCursor(true);
    // An empty name ends the list: the attempt is closed in the results and the end screen is
    // shown.
    if (m_currentExercise.empty()) {
        m_results->EndAttempt();
        ShowEndScreen();
        return 0;
    }
    m_results->BeginAttempt();
    auto entry = m_exercises.find(m_currentExercise);
    if (entry == m_exercises.end())
        return 0;
    IMDialog* dialog = new IMDialog(m_window, std::nullopt, 0);
    m_exerciseDialog = dialog;
    dialog->SetFocused(true);
    // Whoever closes this dialog (praise, Restart or the exercise) calls this method again; that
    // is how the exercises chain.
    dialog->Closed.connect(boost::bind(&IMAppFrame::RunNextExercise, this));
    const auto next = std::next(entry);
    // The name moves on before the builder runs, so the Closed call above already finds the next
    // exercise. Example: with A and B registered, the runs go A, then B, then (name empty) the end
    // screen.
    m_currentExercise = next == m_exercises.end() ? std::wstring() : next->first;
    entry->second(dialog);
    return 0;
}

long IMAppFrame::CloseInstructionOnKey(const IMKeyboardEvent& e, IMDialog* dialog,
                                     std::uint32_t key)
{
    // Key 0 closes on any key; otherwise other keys leave the instruction open.
    if (key != 0 && e.m_wParam != key)
        return 0;
    dialog->Close();
    m_instructionActive = false;
    return 0;
}

long IMAppFrame::BeginInstruction()
{
    using boost::placeholders::_1;
    m_instructionActive = true;
    IMDialog* dialog = new IMDialog(m_window, std::nullopt, 0);
    // Bound to the dialog, so the connection goes when the dialog does.
    m_window->KeyDown.connect(
        boost::bind(&IMAppFrame::CloseInstructionOnKey, this, _1, dialog, vk::kEscape));
    // Closing the first instruction, by Escape, by Space after the closing prompt or by the page
    // itself, starts the exercises.
    dialog->Closed.connect(boost::bind(&IMAppFrame::RunNextExercise, this));
    ShowInstruction(dialog);
    return 0;
}

long IMAppFrame::OnRepeatInstructionKey(const IMKeyboardEvent& e)
{
    using boost::placeholders::_1;
    // Holding F1 neither closes the instruction it opened nor opens another.
    if (IsAutoRepeat(e))
        return 0;
    // The block left by the F1 that opened a repeated instruction is lifted on the next press.
    // This slot runs before the closing slot, so in that same press the closing slot runs
    // unblocked and closes the instruction.
    if (m_instructionKey.connected() && m_instructionKey.blocked())
        m_instructionKeyBlock.reset();
    // While any instruction is up, F1 does nothing more.
    if (m_instructionActive || e.m_wParam != vk::kF1)
        return 0;
    // Only F1 repeats are counted; the instruction from BeginInstruction is not.
    m_results->CountExtraInstructionCall();
    IMDialog* dialog = new IMDialog(m_window, std::nullopt, 0);
    // Drops the closing slot of an earlier repeat before making the new one, so at most one such
    // slot stays connected.
    m_instructionKey.disconnect();
    // Connected blocked, so the F1 that opened it does not close it; the next key does.
    m_instructionKey =
        m_window->KeyDown.connect(boost::bind(&IMAppFrame::CloseInstructionOnKey, this, _1, dialog, 0u));
    m_instructionKeyBlock.emplace(m_instructionKey);
    m_instructionActive = true;
    ShowInstruction(dialog);
    return 0;
}

long IMAppFrame::ShowStartScreen()
{
    using boost::placeholders::_1;
    const StartScreen screen =
        BuildStartScreen(m_window, {m_resourceNumber, m_exerciseTitle, m_description});
    // After Retry the hint shows whose worksheet an empty Enter goes on with; the field
    // itself stays empty, so the next pupil's name is typed alone.
    if (!m_pupilName.empty())
        screen.nameField->SetHint(m_pupilName + L" — Enter, чтобы продолжить");
    screen.startButton->Clicked.connect(
        boost::bind(&IMAppFrame::StartWork, this, screen.nameField, screen.dialog));
    // Exit closes the main window, whose Closed handler saves the report.
    screen.exitButton->Clicked.connect(boost::bind(&IMControl::Close, m_window));
    screen.dialog->KeyMessage.connect(
        boost::bind(&IMAppFrame::OnStartKey, this, _1, screen.nameField, screen.dialog));
    return 0;
}

long IMAppFrame::StartWork(IMEditBar* nameField, IMDialog* startScreen)
{
    const std::wstring name = TrimmedName(nameField->GetText());
    // Example: after Retry, an empty Enter keeps the last pupil's name when a report is open; with
    // no report the name becomes empty.
    m_results->OpenReport(name);
    // An empty name goes on with the current pupil's worksheet, and so names that pupil.
    if (!name.empty() || m_results->Report() == nullptr)
        SetPupilName(name);
    BeginInstruction();
    startScreen->Close();
    return 0;
}

long IMAppFrame::OnStartKey(const IMKeyboardEvent& e, IMEditBar* nameField, IMDialog* startScreen)
{
    if (e.m_wParam == vk::kReturn)
        StartWork(nameField, startScreen);
    return 0;
}

long IMAppFrame::ShowEndScreen()
{
    using boost::placeholders::_1;
    // Print and Save As are connected only when a report is open.
    const bool hasReport = m_results->Report() != nullptr;
    const EndScreen screen =
        BuildEndScreen(m_window, {m_resourceNumber, m_exerciseTitle, m_pupilName}, hasReport);
    if (hasReport) {
        screen.printButton->Clicked.connect(boost::bind(&IMAppFrame::OnPrint, this));
        screen.saveAsButton->Clicked.connect(boost::bind(&IMAppFrame::OnSaveAs, this));
    }
    // Going back to the first name makes Retry and Enter start the list from the top.
    if (!m_exercises.empty())
        m_currentExercise = m_exercises.begin()->first;
    // By connection order, Retry builds the new start screen before this screen closes.
    screen.retryButton->Clicked.connect(boost::bind(&IMAppFrame::ShowStartScreen, this));
    screen.retryButton->Clicked.connect(boost::bind(&IMControl::Close, screen.dialog));
    screen.closeButton->Clicked.connect(boost::bind(&IMControl::Close, m_window));
    screen.exitButton->Clicked.connect(boost::bind(&IMControl::Close, m_window));
    screen.dialog->KeyMessage.connect(boost::bind(&IMAppFrame::OnEndKey, this, _1, screen.dialog));
    return 0;
}

long IMAppFrame::OnEndKey(const IMKeyboardEvent& e, IMDialog* endScreen)
{
    if (e.m_wParam != vk::kReturn)
        return 0;
    // Starts the first exercise at once, skipping the start screen and the instruction; the
    // pupil's name stays.
    RunNextExercise();
    endScreen->Close();
    return 0;
}

long IMAppFrame::OnPrint()
{
    // Does nothing when no report is open.
    if (m_results->Report() == nullptr)
        return 0;
    auto* dialog = new IMSelectPrinterDialog(m_window);
    dialog->GetPrintButton()->Clicked.connect(boost::bind(&IMAppFrame::PrintReportOn, this, dialog));
    // Connected after printing, so the printer is read from the dialog before it closes.
    dialog->GetPrintButton()->Clicked.connect(boost::bind(&IMControl::Close, dialog));
    return 0;
}

long IMAppFrame::PrintReportOn(IMSelectPrinterDialog* dialog)
{
    if (const SpreadsheetReport* report = m_results->Report())
        PrintReport(dialog->GetPrinterDC(), {m_resourceNumber, m_exerciseTitle, m_pupilName},
                    *report);
    return 0;
}

long IMAppFrame::OnSaveAs()
{
    const SpreadsheetReport* report = m_results->Report();
    if (report == nullptr)
        return 0;
    auto* dialog = new IMSaveAsDialog(m_window);
    // Prefilled with the report's current path.
    dialog->SetPath(report->Path());
    dialog->SetFocused(true);
    dialog->GetSaveAsButton()->Clicked.connect(boost::bind(&IMAppFrame::SaveReportAs, this, dialog));
    return 0;
}

long IMAppFrame::SaveReportAs(IMSaveAsDialog* dialog)
{
    // On failure the dialog stays open with a notice, so another name can be tried.
    if (m_results->SaveReportAs(dialog->GetText()))
        dialog->Close();
    else
        dialog->SetNotice(L"Не удалось сохранить отчёт сюда: проверьте имя файла и папку.");
    return 0;
}

long IMAppFrame::Praise(std::int32_t x, std::int32_t y)
{
    // The praise box is 93 by 76 from (x, y). At (137, 100) it reaches (230, 176), the box
    // PraiseWithExit always uses. Rand picks which praise is shown.
    const PraiseScreen praise
        = BuildPraise(m_window, { x, y }, { x + 93, y + 76 }, PraiseIndex(Rand()));
    if (!praise.playable) {
        // Without its cartoon the praise ends at once rather than hold the pupil.
        praise.dialog->Close();
        // Closing the exercise dialog fires its Closed and so moves to the next exercise, as after
        // the cartoon.
        if (m_exerciseDialog != nullptr)
            m_exerciseDialog->Close();
        return 0;
    }
    praise.animation->OnFinished(boost::bind(&IMControl::Close, praise.dialog));
    // OnFinished slots run in the order added: the praise closes first, then the exercise dialog.
    if (m_exerciseDialog != nullptr)
        praise.animation->OnFinished(boost::bind(&IMControl::Close, m_exerciseDialog));
    // Traced so that what the cartoon costs a display can be measured from outside.
    praise.animation->OnFinished([](const IMEvent&) {
        DebugTrace(L"praise: cartoon ends\n");
        return 0L;
    });
    DebugTrace(L"praise: cartoon starts\n");
    praise.animation->Play();
    return 0;
}

long IMAppFrame::PraiseWithExit(IMDialog* dialog)
{
    const PraiseScreen praise
        = BuildPraise(m_window, { 137, 100 }, { 230, 176 }, PraiseIndex(Rand()));
    // The exit picture is 40 by 40 at the top right, from (740, 10).
    IMPicture* exit = praise.dialog->CreatePicture(770, 10, L"ExitButton", 901, kWhite);
    exit->SetRect({ 740, 10, 780, 50 });
    exit->Clicked.connect(boost::bind(&IMControl::Close, dialog));
    if (!praise.playable) {
        praise.dialog->Close();
        return 0;
    }
    praise.animation->OnFinished(boost::bind(&IMControl::Close, praise.animation));
    praise.animation->OnFinished(boost::bind(&IMControl::Close, praise.dialog));
    praise.animation->OnFinished(boost::bind(&IMControl::Show, exit));
    praise.animation->Play();
    return 0;
}

long IMAppFrame::ShowInstruction(IMDialog* dialog)
{
    // BeginInstruction and the F1 repeat both come through here, so m_instructionActive is cleared
    // however the instruction closes.
    BuildDefaultInstruction(dialog);
    // The page closes itself too, and then no instruction is shown any more.
    dialog->Closed.connect([this](const IMEvent&) {
        m_instructionActive = false;
        return 0L;
    });
    return 0;
}

long IMAppFrame::ShowClosingPrompt(IMDialog* dialog)
{
    using boost::placeholders::_1;
    BuildClosingPrompt(dialog);
    // Space goes through CloseInstructionOnKey like Escape does, which clears m_instructionActive
    // as well.
    m_window->KeyDown.connect(
        boost::bind(&IMAppFrame::CloseInstructionOnKey, this, _1, dialog, vk::kSpace));
    return 0;
}

long IMAppFrame::ShowCredits(const IMKeyboardEvent& e)
{
    // Auto-repeat is ignored, so holding the keys opens the screen once.
    if (CreditsScreen::IsCreditsKey(e.m_wParam) && IsControlKeyDown() && !IsAutoRepeat(e))
        CreditsScreen::Open(m_window);
    return 0;
}

long IMAppFrame::ShowExitMenu()
{
    // Only one exit menu at a time; F12 again while it is open does nothing.
    if (m_exitMenu != nullptr)
        return 0;
    ShowCursor(true);
    m_focusBeforeMenu = m_window->GetFocusedChild();
    const ExitMenu menu = BuildExitMenu(m_window);
    m_exitMenu = menu.dialog;
    // Retry leaves the exercise in progress through Restart; Cancel only closes the menu.
    menu.retryButton->Clicked.connect(boost::bind(&IMAppFrame::Restart, this));
    menu.closeButton->Clicked.connect(boost::bind(&IMControl::Close, m_window));
    menu.cancelButton->Clicked.connect(boost::bind(&IMAppFrame::CloseExitMenu, this));
    return 0;
}

bool IMAppFrame::IsWindowChild(const IMControl* control) const
{
    // Every layer of the window's children is searched, as the saved control may sit in any of
    // them.
    for (const auto& [layer, list] : m_window->Children())
        if (std::find(list.begin(), list.end(), control) != list.end())
            return true;
    return false;
}

long IMAppFrame::CloseExitMenu()
{
    if (m_exitMenu == nullptr)
        return 0;
    // Forgotten after closing, so ShowExitMenu can open a new one.
    m_exitMenu->Hide();
    m_exitMenu->Close();
    m_exitMenu = nullptr;
    // A click in the menu took the keyboard from the screen underneath; it goes back,
    // unless that screen has closed meanwhile.
    if (IsWindowChild(m_focusBeforeMenu))
        m_focusBeforeMenu->SetFocused(true);
    m_focusBeforeMenu = nullptr;
    return 0;
}

}  // namespace pestrol
