// A small program of the real report code, for the lab and crash tests: it does what one
// pupil's run does to the report, or holds the report's lock as a slow saver would.
//
//   report_driver populate <pupils> <attempts>   a report of that many pupils' attempts
//   report_driver attempt <pupil>                one attempt's rows, then the run's end
//   report_driver hold <milliseconds>            holds the report's lock that long
//
// The report is "lab.xls" in $PESTROL_SHARED_DIR/VESK. Prints what it did and how long the
// end took, in milliseconds.
#include "platform/base/Utf8.h"
#include "report/ReportFile.h"
#include "report/ReportFolder.h"
#include "report/ResultsRecord.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace pestrol;

constexpr const wchar_t* kTitle = L"lab";

const wchar_t* const kLabels[] = { L"Пол", L"Длина рукавов", L"Длина низа", L"Тип низа",
    L"Каблуки", L"Галстук", L"Наличие волос", L"Очки", L"Головной убор", L"Сумка", L"Длина волос",
    L"Тип волос", L"Обувь цвет", L"Штаны цвет", L"Верх цвет", L"Галстук цвет", L"Волосы цвет" };

std::time_t FixedClock()
{
    return 1228831500;
}

// The start row, the seventeen times (the attempt's number, so rows can be told apart),
// the count, the total and the empty row, flushed as the program flushes them.
void Attempt(ResultsRecord& record, int number)
{
    record.BeginAttempt();
    for (const wchar_t* label : kLabels)
        record.AddReportRow(label, std::to_wstring(number), L"Number");
    record.FlushRows();
    record.EndAttempt();
}

long long Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - since).count();
}

int Populate(int pupils, int attempts)
{
    const std::wstring path = ReportFilePath(ReportFolder(), kTitle);
    for (int pupil = 0; pupil < pupils; ++pupil) {
        SpreadsheetReport report(path, L"Ученик " + std::to_wstring(pupil));
        for (int attempt = 0; attempt < attempts; ++attempt) {
            report.AddRow(L"Время начала работы с упражнением", L"09-December-2008 14:05", L"String");
            for (const wchar_t* label : kLabels)
                report.AddRow(label, std::to_wstring(attempt), L"Number");
            report.AddRow(L"Количество дополнительных вызовов инструкций", L"0", L"Number");
            report.AddRow(L"Общее время работы с упражнением. с.", L"65", L"Number");
            report.AddEmptyRow();
        }
        if (!report.Save())
            return 1;
    }
    return 0;
}

int RunAttempt(const std::string& pupil)
{
    const auto start = std::chrono::steady_clock::now();
    {
        ResultsRecord record(kTitle, FixedClock);
        record.OpenReport(FromUtf8(pupil));
        Attempt(record, 1);
        const auto end = std::chrono::steady_clock::now();
        record.SaveReport();
        std::printf("%s %s end=%lldms\n", pupil.c_str(),
            record.Report()->HasUnsavedRows() ? "pending" : "saved", Milliseconds(end));
    }
    std::printf("total=%lldms\n", Milliseconds(start));
    return 0;
}

int Hold(int milliseconds)
{
    const ReportFileLock lock(ToUtf8(ReportFilePath(ReportFolder(), kTitle)));
    if (!lock.Held())
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "populate" && argc == 4)
        return Populate(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "attempt" && argc == 3)
        return RunAttempt(argv[2]);
    if (mode == "hold" && argc == 3)
        return Hold(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: report_driver populate N M | attempt NAME | hold MS\n");
    return 2;
}
