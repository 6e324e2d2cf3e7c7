#pragma once

#include "gui/IMWindow.h"

#include <boost/function.hpp>
#include <boost/signals2/shared_connection_block.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace pestrol {

class IMEditBar;
class IMSaveAsDialog;
class IMSelectPrinterDialog;
class ResultsRecord;

// Fills an exercise's dialog with the exercise.
using ExerciseBuilder = boost::function<void(IMDialog*)>;

// A key-down of a key that was down already: the keyboard's auto-repeat while it is held.
// The frame keys act once per press.
inline bool IsAutoRepeat(const IMKeyboardEvent& e)
{
    return (e.m_lParam & (1u << 30)) != 0;
}

// The frame every exercise shares: it owns the main window and the pupil's results, holds
// the table of exercises and runs them one after the other, and shows the frame's screens
// through its virtual operations. The exercise derives from IMApp<T>, which makes it.
class IMAppFrame {
public:
    virtual ~IMAppFrame();
    virtual long Restart();
    virtual long Init() { return 0; }
    virtual long ShowStartScreen();
    virtual long ShowEndScreen();
    // A cloud with a cartoon and a spoken word of praise; when the cartoon ends the praise
    // closes, and with it the exercise's dialog.
    virtual long Praise(std::int32_t x, std::int32_t y);
    // The same, with an exit picture that closes `dialog`; the exercise's dialog stays.
    virtual long PraiseWithExit(IMDialog* dialog);
    virtual long ShowInstruction(IMDialog* dialog);
    virtual long OnExitKey(const IMKeyboardEvent& e);

    // Undoes one Instance; the last deletes the window, the report and the object.
    static void Release();

    void RegisterExercise(const std::wstring& name, ExerciseBuilder builder);
    void SelectExercise(const std::wstring& name);
    long RunNextExercise();
    long BeginInstruction();
    long OnRepeatInstructionKey(const IMKeyboardEvent& e);
    void SetPupilName(const std::wstring& name) { m_pupilName = name; }

    // The end of an instruction's narration: the spoken prompt with the keyboard, the mouse
    // and the blinking space bar; from now on Space closes the instruction.
    long ShowClosingPrompt(IMDialog* dialog);
    // Ctrl with the I key: the credits screen, unless it is open.
    long ShowCredits(const IMKeyboardEvent& e);
    long ShowExitMenu();
    long CloseExitMenu();
    // Enter in the start screen's name field starts as the Start button does.
    long OnStartKey(const IMKeyboardEvent& e, IMEditBar* nameField, IMDialog* startScreen);
    // Enter on the end screen runs the exercises again at once.
    long OnEndKey(const IMKeyboardEvent& e, IMDialog* endScreen);
    // The end screen's Print: the printer dialog over the end screen; its Print prints the
    // report on the picked printer and closes it.
    long OnPrint();
    // The end screen's Save As: the save-as dialog over the end screen.
    long OnSaveAs();

    // Rows go to the pupil's worksheet; dropped while there is no report.
    void AddReportRow(const std::wstring& label, const std::wstring& value,
                      const std::wstring& type);
    // The rows added so far reach the disk now.
    void FlushReportRows();

    IMWindow* Window() const { return m_window; }
    ResultsRecord& Results() { return *m_results; }
    IMDialog* ExerciseDialog() const { return m_exerciseDialog; }
    const std::wstring& CurrentExercise() const { return m_currentExercise; }
    bool IsInstructionActive() const { return m_instructionActive; }
    int ExtraInstructionCount() const;
    const std::wstring& PupilName() const { return m_pupilName; }
    const std::wstring& Title() const { return m_windowTitle; }
    const std::wstring& Description() const { return m_description; }
    const std::wstring& ExerciseTitle() const { return m_exerciseTitle; }
    const std::wstring& ResourceNumber() const { return m_resourceNumber; }

protected:
    IMAppFrame();
    // The one object of the process, made by `make` with its main window on the first call;
    // later calls only count.
    static IMAppFrame* Acquire(const std::wstring& title, bool windowed,
                               const std::function<IMAppFrame*()>& make);

    IMDialog* m_exitMenu = nullptr;
    IMWindow* m_window = nullptr;
    std::wstring m_currentExercise;
    std::map<std::wstring, ExerciseBuilder> m_exercises;
    IMDialog* m_exerciseDialog = nullptr;
    IMConnection m_instructionKey;
    std::optional<boost::signals2::shared_connection_block> m_instructionKeyBlock;
    std::unique_ptr<ResultsRecord> m_results;
    std::wstring m_windowTitle;
    bool m_instructionActive = false;
    std::wstring m_description;
    std::wstring m_exerciseTitle;
    std::wstring m_resourceNumber;
    std::wstring m_pupilName;
    // The screen that had the keyboard before the exit menu took it.
    IMControl* m_focusBeforeMenu = nullptr;

private:
    // The name opens the pupil's report and is kept; the instruction comes over the start
    // screen, which then closes.
    long StartWork(IMEditBar* nameField, IMDialog* startScreen);
    // The report on the dialog's printer, if one is picked and takes the job.
    long PrintReportOn(IMSelectPrinterDialog* dialog);
    // Closes the dialog once the report is written there; otherwise says so in it.
    long SaveReportAs(IMSaveAsDialog* dialog);
    // The main window, the results and the frame keys, then the exercise's Init.
    void Create(const std::wstring& title, bool windowed);
    // What an exit() from inside a library leaves unsaved.
    static void SaveAtExit();
    // Closes an instruction dialog on a key: any key, or only `key` when it is not 0.
    long CloseInstructionOnKey(const IMKeyboardEvent& e, IMDialog* dialog, std::uint32_t key);
    bool IsWindowChild(const IMControl* control) const;

    static inline IMAppFrame* s_instance = nullptr;
    static inline std::uint32_t s_references = 0;
};

}  // namespace pestrol
