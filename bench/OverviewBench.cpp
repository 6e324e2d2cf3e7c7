// The teacher's overview on a school year's report (30 pupils x 150 attempts, about 11 MB)
// with 20 ended runs' pending-rows files: the first reading, a refresh when nothing changed,
// laying the pages out and drawing the first page at 1920 pixels wide.
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "overview/SampleClass.h"
#include "platform/pages/PageCanvas.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace pestrol {
namespace {

namespace fs = std::filesystem;

constexpr CivilDate kToday { 2026, 12, 13 };

// Made once per process, removed at exit.
struct Folder {
    explicit Folder(bool withRecord)
        : path(fs::temp_directory_path()
              / ("pestrol-overview-bench-" + std::to_string(::getpid()) + (withRecord ? "" : "-without-record")))
    {
        fs::create_directories(path);
        const auto pupils = test::SamplePupils(30);
        test::WriteSampleReport(report, pupils, 150, kToday);
        if (!withRecord)
            fs::remove(path / ".year.xls.pending/merged");
        for (int run = 0; run < 20; ++run)
            test::AddEndedRun(report, pupils[static_cast<std::size_t>(run)], kToday);
    }
    ~Folder() { fs::remove_all(path); }

    fs::path path;
    std::string report = (path / "year.xls").string();
};

const std::string& YearReport()
{
    static const Folder folder(true);
    return folder.report;
}

// The same report as another program or a hand left it: the merge record does not know it.
const std::string& YearReportWithoutRecord()
{
    static const Folder folder(false);
    return folder.report;
}

void BM_OverviewFirstReading(benchmark::State& state)
{
    for (auto _ : state) {
        ClassReader reader({ YearReport() });
        reader.Refresh(kToday);
        benchmark::DoNotOptimize(reader.Data().attempts.size());
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(YearReport())) / 1e6;
}
BENCHMARK(BM_OverviewFirstReading)->Unit(benchmark::kMillisecond);

void BM_OverviewRefreshUnchanged(benchmark::State& state)
{
    ClassReader reader({ YearReport() });
    reader.Refresh(kToday);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Refresh(kToday));
}
BENCHMARK(BM_OverviewRefreshUnchanged)->Unit(benchmark::kMicrosecond);

// During a lesson the runs' pending files grow; the report itself changes only when a run
// ends. The refresh then reads the pending rows again, not the report. Without the merge
// record, whether the report holds the new rows is told by the report's rows as the last
// reading kept them, not by reading the report again.
void BM_OverviewRefreshPendingGrew(benchmark::State& state, const std::string& (*report)())
{
    ClassReader reader({ report() });
    reader.Refresh(kToday);
    for (auto _ : state) {
        state.PauseTiming();
        test::AddEndedRun(report(), L"Иванов Пётр", kToday);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.Refresh(kToday));
    }
}
BENCHMARK_CAPTURE(BM_OverviewRefreshPendingGrew, WithRecord, YearReport)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_OverviewRefreshPendingGrew, WithoutRecord, YearReportWithoutRecord)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_OverviewLayOutPages(benchmark::State& state)
{
    ClassReader reader({ YearReport() });
    reader.Refresh(kToday);
    const OverviewRequest request { L"Итоги класса", {}, kToday };
    for (auto _ : state)
        benchmark::DoNotOptimize(OverviewPages(reader.Data(), request).pages.size());
}
BENCHMARK(BM_OverviewLayOutPages)->Unit(benchmark::kMillisecond);

void BM_OverviewDrawFirstPage1920(benchmark::State& state)
{
    ClassReader reader({ YearReport() });
    reader.Refresh(kToday);
    const PageSet set = OverviewPages(reader.Data(), { L"Итоги класса", {}, kToday });
    const int width = 1920;
    const int height = 1080;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const double scale = width / (set.pages.front().width + 24);
    for (auto _ : state)
        DrawPageStrip(set.pages, scale, 12 * scale, 0, pixels.data(), width, height, width * 4);
}
BENCHMARK(BM_OverviewDrawFirstPage1920)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pestrol
