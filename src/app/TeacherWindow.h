#pragma once

// The teacher's class overview in a window: the lesson of today as it goes, the other pages
// over the whole report (or the period chosen), read again every few seconds when a report
// or a pending-rows file changed. A bar above the pages chooses the section, the period,
// one pupil or the whole class, the order of the pupils, and prints through a printer
// dialog. It never writes anything.

#include "app/CommandLine.h"
#include "app/TeacherControls.h"
#include "overview/ClassReader.h"

#include <memory>
#include <optional>
#include <ostream>

namespace pestrol {

// What the window shows and what its controls do: the reports as last read, the choices
// in force, the printer dialog while it is open.
class TeacherOverview {
public:
    TeacherOverview(const CommandLine& line, std::ostream& err);

    // The window's question: after a refresh interval (kPageTick) or a key's or a click's
    // code, the pages, bar and dialog to show, or nullopt when nothing changed.
    std::optional<PageSet> Refresh(int code);
    // Reads what changed and lays it out; true when something did.
    bool Read();
    // All of it as it is now.
    PageSet Shown() const;

    const OverviewFilter& Filter() const { return m_filter; }
    PupilOrder Order() const { return m_order; }

private:
    // What a code changed: nothing, only the bar or the dialog, or the pages too.
    enum class Change { None, Shown, Pages };

    // A control of the bar or a pupil's name.
    Change Choose(int code);
    bool ChoosePeriod(int code, const CivilDate& today);
    void StepPupil(int step);
    void Layout();
    void OpenDialog();
    // The dialog's keys and clicks.
    Change Dialog(int code);
    void Print();

    ClassReader m_reader;
    OverviewFilter m_filter;
    Period m_period;
    PupilOrder m_order;
    std::ostream& m_err;
    PageSet m_pages; // laid out for the choices in force, as printed
    std::wstring m_status;
    std::optional<PrinterChoice> m_dialog;
};

// Runs until the window is closed; the exit code, with the reason on `err`.
int RunTeacherWindow(const CommandLine& line, std::ostream& err);

} // namespace pestrol
