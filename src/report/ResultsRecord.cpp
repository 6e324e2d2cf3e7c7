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
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return classic;
}

}  // namespace

std::wstring FormatStartTime(std::time_t time)
{
    std::tm local {};
    ::localtime_r(&time, &local);
    const locale_t previous = ::uselocale(ClassicLocale());
    wchar_t buffer[128];
    const std::size_t length = std::wcsftime(buffer, 128, L"%d-%B-%Y %H:%M", &local);
    ::uselocale(previous);
    return std::wstring(buffer, length);
}

std::wstring FormatNumber(std::int64_t number)
{
    return std::to_wstring(number);
}

ResultsRecord::ResultsRecord(std::wstring windowTitle, Clock clock)
    : windowTitle_(std::move(windowTitle))
    , clock_(std::move(clock))
{
}

ResultsRecord::~ResultsRecord()
{
    SaveReport();
}

void ResultsRecord::OpenReport(const std::wstring& pupilName)
{
    const std::wstring name = TrimmedName(pupilName);
    if (name.empty())
        return;
    SaveReport();
    const std::wstring path = ReportFilePath(ReportFolder(), windowTitle_);
    if (report_ && report_->Path() == path) {
        report_->SetWorksheetName(name);
        return;
    }
    if (report_ && report_->HasUnsavedRows())
        earlier_.push_back(std::move(report_));
    report_ = std::make_unique<SpreadsheetReport>(path, name);
}

void ResultsRecord::AddReportRow(
    const std::wstring& label, const std::wstring& value, const std::wstring& type)
{
    if (report_)
        report_->AddRow(label, value, type);
}

void ResultsRecord::FlushRows()
{
    if (report_ && !report_->Flush())
        ReportWarning("the rows cannot be kept beside " + ToUtf8(report_->Path()) + " ("
            + report_->LastError() + "); they are kept in memory until the next save");
}

void ResultsRecord::SaveReport()
{
    for (auto& earlier : earlier_)
        Save(*earlier);
    std::erase_if(earlier_, [](const auto& earlier) { return !earlier->HasUnsavedRows(); });
    if (report_)
        Save(*report_);
}

void ResultsRecord::Save(SpreadsheetReport& report)
{
    if (!report.HasUnsavedRows() || report.Save())
        return;
    const std::string failure = "the report cannot be saved to " + ToUtf8(report.Path()) + " ("
        + report.LastError() + ")";
    if (report.UnsavedRowsAreDurable()) {
        ReportWarning(failure + "; its new rows stay pending beside it for the next save");
        return;
    }
    const std::wstring folder = UserReportFolder();
    const std::wstring fallback = ReportFilePath(folder, windowTitle_);
    if (folder.empty() || fallback == report.Path())
        ReportWarning(failure + "; its new rows are kept for the next save");
    else if (report.SaveRowsTo(fallback))
        ReportWarning(failure + "; its new rows that could not be kept beside it went to " + ToUtf8(fallback));
    else
        ReportWarning(failure + " nor to " + ToUtf8(fallback) + " (" + report.LastError()
            + "); its new rows are kept for the next save");
}

bool ResultsRecord::SaveReportAs(const std::wstring& path)
{
    if (!report_)
        return false;
    if (report_->Save(path))
        return true;
    ReportWarning("the report cannot be saved as " + ToUtf8(path) + " (" + report_->LastError()
        + ")");
    return false;
}

void ResultsRecord::BeginAttempt()
{
    startTime_ = clock_();
    AddReportRow(kStartLabel, FormatStartTime(startTime_), kString);
    extraInstructionCalls_ = 0;
    FlushRows();
}

void ResultsRecord::EndAttempt()
{
    AddReportRow(kCountLabel, FormatNumber(extraInstructionCalls_), kNumber);
    AddReportRow(kTotalLabel, FormatNumber(clock_() - startTime_), kNumber);
    if (report_)
        report_->AddEmptyRow();
    FlushRows();
}

}  // namespace pestrol
