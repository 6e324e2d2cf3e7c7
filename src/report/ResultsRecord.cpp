/*
 * Holds the current pupil's report and routes each save: rows go through AddReportRow to the
 * current SpreadsheetReport and are flushed to its run log when an attempt begins and ends. A save
 * first retries the reports left in m_earlier by a change of report path, then saves the current
 * one. When a report cannot take its rows and some of them are not safe beside it, Save writes
 * them to the user's report folder. Every failure is told through ReportWarning, and m_earlier
 * drops a report only once it has no unsaved rows.
 */
#include "report/ResultsRecord.h"

#include "platform/base/Utf8.h"
#include "report/AttemptLabels.h"
#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "report/ReportText.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

namespace pestrol {

namespace {

constexpr const wchar_t* kString = L"String";
constexpr const wchar_t* kNumber = L"Number";

locale_t ClassicLocale()
{
    // Made once and kept for the whole run, so each call reuses the same "C" locale.
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return classic;
}

}  // namespace

std::wstring FormatStartTime(std::time_t time)
{
    std::tm local {};
    ::localtime_r(&time, &local);
    // uselocale changes only this thread's locale, so wcsftime writes English month names without
    // touching the rest of the program; the previous locale is restored straight after.
    const locale_t previous = ::uselocale(ClassicLocale());
    wchar_t buffer[128];
    // If the text does not fit in 128 wide characters, wcsftime answers 0 and the result is an
    // empty string.
    const std::size_t length = std::wcsftime(buffer, 128, L"%d-%B-%Y %H:%M", &local);
    ::uselocale(previous);
    return std::wstring(buffer, length);
}

std::wstring FormatNumber(std::int64_t number)
{
    return std::to_wstring(number);
}

ResultsRecord::ResultsRecord(std::wstring windowTitle, Clock clock)
    : m_windowTitle(std::move(windowTitle))
    , m_clock(std::move(clock))
{
}

ResultsRecord::~ResultsRecord()
{
    SaveReport();
}

void ResultsRecord::OpenReport(const std::wstring& pupilName)
{
    // A name that trims to empty leaves the current report and its worksheet as they were.
    const std::wstring name = TrimmedName(pupilName);
    if (name.empty())
        return;
    // Saving before the switch merges the outgoing pupil's rows while they still belong to the
    // current report.
    SaveReport();
    const std::wstring path = ReportFilePath(ReportFolder(), m_windowTitle);
    // Same file: the same report object and run log go on, and only the worksheet for the next
    // rows changes.
    if (m_report && m_report->Path() == path) {
        m_report->SetWorksheetName(name);
        return;
    }
    // A report still holding rows it could not merge is kept for later saves to retry; one with
    // nothing unsaved is simply destroyed.
    if (m_report && m_report->HasUnsavedRows())
        m_earlier.push_back(std::move(m_report));
    m_report = std::make_unique<SpreadsheetReport>(path, name);
}

void ResultsRecord::AddReportRow(
    const std::wstring& label, const std::wstring& value, const std::wstring& type)
{
    if (m_report)
        m_report->AddRow(label, value, type);
}

void ResultsRecord::FlushRows()
{
    if (m_report && !m_report->Flush())
        ReportWarning("the rows cannot be kept beside " + ToUtf8(m_report->Path()) + " ("
            + m_report->LastError() + "); they are kept in memory until the next save");
}

void ResultsRecord::SaveReport()
{
    for (auto& earlier : m_earlier)
        Save(*earlier);
    // Only reports whose rows all reached a file are dropped; the rest stay for the next
    // SaveReport.
    std::erase_if(m_earlier, [](const auto& earlier) { return !earlier->HasUnsavedRows(); });
    if (m_report)
        Save(*m_report);
}

void ResultsRecord::Save(SpreadsheetReport& report)
{
    // Skipping an empty report avoids taking the report file's lock for nothing.
    if (!report.HasUnsavedRows())
        return;
    const SaveResult saved = report.Save();
    if (saved)
        return;
    const std::string failure = "the report cannot be saved to " + ToUtf8(report.Path()) + " ("
        + report.LastError() + ")";
    // Pending means every row is already in the log beside the report, so no fallback copy is made
    // and no row ends up in two files.
    if (saved.Get() == SaveResult::Outcome::Pending) {
        ReportWarning(failure + "; its new rows stay pending beside it for the next save");
        return;
    }
    // KeepElsewhere: the unsafe rows go to a file of the same name in the user's folder, unless
    // there is no such folder or it is the report's own path.
    const std::wstring folder = UserReportFolder();
    const std::wstring fallback = ReportFilePath(folder, m_windowTitle);
    if (folder.empty() || fallback == report.Path())
        ReportWarning(failure + "; its new rows are kept for the next save");
    else if (report.SaveRowsTo(fallback))
        ReportWarning(failure + "; the new rows that could not be kept beside it went to " + ToUtf8(fallback));
    else
        ReportWarning(failure + " nor to " + ToUtf8(fallback) + " (" + report.LastError()
            + "); its new rows are kept for the next save");
}

bool ResultsRecord::SaveReportAs(const std::wstring& path)
{
    if (!m_report)
        return false;
    if (m_report->SaveAs(path))
        return true;
    ReportWarning("the report cannot be saved as " + ToUtf8(path) + " (" + m_report->LastError()
        + ")");
    return false;
}

void ResultsRecord::BeginAttempt()
{
    m_startTime = m_clock();
    AddReportRow(kStartLabel, FormatStartTime(m_startTime), kString);
    m_extraInstructionCalls = 0;
    // The start row reaches the disk at once, before any work on the attempt.
    FlushRows();
}

void ResultsRecord::EndAttempt()
{
    AddReportRow(kCountLabel, FormatNumber(m_extraInstructionCalls), kNumber);
    // Elapsed seconds on the clock; with a start of 1000 and an end of 1075, the row reads "75".
    AddReportRow(kTotalLabel, FormatNumber(m_clock() - m_startTime), kNumber);
    if (m_report)
        m_report->AddEmptyRow();
    FlushRows();
}

}  // namespace pestrol
