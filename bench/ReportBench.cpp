#include "exercise/Appearance.h"
#include "platform/base/Utf8.h"
#include "report/SpreadsheetReport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pestrol {
namespace {

namespace fs = std::filesystem;

void AddAttempt(SpreadsheetReport& report)
{
    report.AddRow(L"Время начала работы с упражнением", L"09-December-2008 14:05", L"String");
    for (int i = 0; i < kAttributeCount; ++i)
        report.AddRow(std::wstring(kAttributeLabels[i]), std::to_wstring(i * 1000), L"Number");
    report.AddRow(L"Количество дополнительных вызовов инструкций", L"2", L"Number");
    report.AddRow(L"Общее время работы с упражнением. с.", L"65", L"Number");
    report.AddEmptyRow();
}

// A report file that already holds 200 pupils' worksheets, one attempt each.
std::string ReportOf200Pupils(const fs::path& folder)
{
    const std::string path = (folder / "base.xls").string();
    for (int pupil = 0; pupil < 200; ++pupil) {
        SpreadsheetReport report(FromUtf8(path), L"Ученик номер " + std::to_wstring(pupil));
        AddAttempt(report);
        report.Save();
    }
    return path;
}

// Opening the report, the 17 rows of one match and the save that ends the program.
void BM_OpenAdd17RowsAndSave(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("pestrol-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string base = ReportOf200Pupils(folder);
    const std::string path = (folder / "report.xls").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(base, path, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        SpreadsheetReport report(FromUtf8(path), L"Ученик номер 100");
        for (int i = 0; i < kAttributeCount; ++i)
            report.AddRow(std::wstring(kAttributeLabels[i]), std::to_wstring(i), L"Number");
        benchmark::DoNotOptimize(report.Save());
    }
    state.counters["file_KiB"] = static_cast<double>(fs::file_size(base)) / 1024.0;
    fs::remove_all(folder);
}
BENCHMARK(BM_OpenAdd17RowsAndSave)->Unit(benchmark::kMillisecond);

// A year of a class: 30 pupils' worksheets, 150 attempts each (about 11 MB). With
// PESTROL_YEAR_REPORT set, that file instead, so that builds compare on the same bytes.
std::string YearReport(const fs::path& folder)
{
    const std::string path = (folder / "year.xls").string();
    if (const char* given = std::getenv("PESTROL_YEAR_REPORT")) {
        fs::copy_file(given, path, fs::copy_options::overwrite_existing);
        return path;
    }
    for (int pupil = 0; pupil < 30; ++pupil) {
        SpreadsheetReport report(FromUtf8(path), L"Ученик номер " + std::to_wstring(pupil));
        for (int attempt = 0; attempt < 150; ++attempt)
            AddAttempt(report);
        report.Save();
    }
    return path;
}

// The end of a pupil's run on the year report: one attempt's rows merged in and saved.
void BM_YearReportMergeAndSave(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("pestrol-bench-year-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string base = YearReport(folder);
    const std::string path = (folder / "report.xls").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(base, path, fs::copy_options::overwrite_existing);
        SpreadsheetReport report(FromUtf8(path), L"Ученик номер 15");
        AddAttempt(report);
        state.ResumeTiming();
        benchmark::DoNotOptimize(report.Save());
    }
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(base)) / 1048576.0;
    fs::remove_all(folder);
}
BENCHMARK(BM_YearReportMergeAndSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// What a pupil's start costs in resident memory with the year report: the report opened
// for the pupil and an attempt's rows added, as while the pupil works.
void BM_YearReportStartMemory(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("pestrol-bench-mem-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = YearReport(folder);
    double growth = 0;
    for (auto _ : state) {
        const double before = ResidentMiB();
        SpreadsheetReport report(FromUtf8(path), L"Ученик номер 15");
        AddAttempt(report);
        growth = ResidentMiB() - before;
    }
    state.counters["rss_growth_MiB"] = growth;
    fs::remove_all(folder);
}
BENCHMARK(BM_YearReportStartMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pestrol
