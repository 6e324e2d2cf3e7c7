#pragma once

#include "platform/base/Clock.h"
#include "report/SpreadsheetReport.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pestrol {

// The record of the pupil's attempts, written row by row into the pupil's worksheet of the
// report file. Held by the application object, which calls it as the pupil moves through
// the screens, and which connects SaveReport to the main window's Closed notification.
// Rows reach the disk (the run's pending-rows file) when an attempt starts, when the pupil's
// figure matches (FlushRows) and when it ends; the report file takes them at a save.
// Whatever way the program ends, destroying the record saves it too, so that closing the
// window from outside or logging out loses nothing.
class ResultsRecord {
public:
    using Clock = std::function<std::time_t()>;

    explicit ResultsRecord(std::wstring windowTitle, Clock clock = CalendarSeconds);
    ~ResultsRecord();
    ResultsRecord(const ResultsRecord&) = delete;
    ResultsRecord& operator=(const ResultsRecord&) = delete;

    // For a name that is not empty once trimmed: saves the current report, if any, then
    // goes on in the report file with the pupil's worksheet. An empty name changes nothing.
    // Rows that could not be saved are kept for the next save whatever happens.
    void OpenReport(const std::wstring& pupilName);
    // Dropped while there is no report.
    void AddReportRow(const std::wstring& label, const std::wstring& value, const std::wstring& type);
    // The rows added so far to the disk, without waiting for the report file.
    void FlushRows();
    // Merges this run's rows into the report's own file; a worksheet appears only with its
    // first row. When the file cannot be had, rows already on the disk stay pending for the
    // next save, of this run or another; rows that are not go to the user's report folder,
    // and stderr says so. Nothing is dropped.
    void SaveReport();
    // The whole report to another file; the report's own path stays. False when the file
    // could not be written (stderr says why); the report stays usable.
    bool SaveReportAs(const std::wstring& path);

    // The start row with the start time, and the extra instruction calls back to 0.
    void BeginAttempt();
    void CountExtraInstructionCall() { ++m_extraInstructionCalls; }
    // The count row, the total row and, with a report, the empty row.
    void EndAttempt();

    // Null until a non-empty name is entered.
    const SpreadsheetReport* Report() const { return m_report.get(); }
    std::time_t StartTime() const { return m_startTime; }
    int ExtraInstructionCalls() const { return m_extraInstructionCalls; }

private:
    std::wstring m_windowTitle;
    Clock m_clock;
    void Save(SpreadsheetReport& report);

    std::unique_ptr<SpreadsheetReport> m_report;
    // Reports of an earlier folder whose rows are not saved yet.
    std::vector<std::unique_ptr<SpreadsheetReport>> m_earlier;
    std::time_t m_startTime = 0;
    int m_extraInstructionCalls = 0;
};

// Local time as "09-December-2008 14:05", with English month names whatever the locale.
std::wstring FormatStartTime(std::time_t time);

// Plain decimal: no grouping, a minus sign when negative.
std::wstring FormatNumber(std::int64_t number);

}  // namespace pestrol
