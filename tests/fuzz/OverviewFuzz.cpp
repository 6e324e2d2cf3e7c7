// The files the teacher's overview reads, hand-edited or planted by anyone: an input that
// begins with a pending-rows frame's magic word is an ended run's pending file beside a small
// class's report (its frames' checksums mended so that mutations reach the records); any
// other input is the report itself. The class is read, laid out on every page for the whole
// class (those who need help first) and for its first pupil, and written as both CSV files.
#include "Checksums.h"
#include "overview/ClassCsv.h"
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "overview/SampleClass.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const pestrol::CivilDate kToday { 2026, 12, 13 };

void Write(const fs::path& path, const char* bytes, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(bytes, static_cast<std::streamsize>(size));
}

// The report's path in a fresh folder, with the input where it belongs.
fs::path PlaceInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("pestrol-overview-fuzz-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path report = folder / "report.xls";
    if (size < 4 || std::memcmp(data, "PRW1", 4) != 0) {
        Write(report, reinterpret_cast<const char*>(data), size);
        return report;
    }
    static const std::string kClass = pestrol::test::SampleReport(pestrol::test::SamplePupils(2), 2, kToday);
    Write(report, kClass.data(), kClass.size());
    const fs::path pending = folder / ".report.xls.pending";
    fs::create_directories(pending);
    const auto bytes = pestrol::fuzz::WithPendingChecksums(data, size);
    Write(pending / "00000000000000001-host-1-00000000.rows", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return report;
}

void LayOut(const pestrol::ClassData& data, pestrol::OverviewFilter filter, pestrol::PupilOrder order)
{
    const pestrol::PageSet pages = pestrol::OverviewPages(data, { L"Итоги", filter, kToday, order });
    if (pages.pages.empty())
        __builtin_trap();  // every overview has at least its first page
    const auto selected = filter.Select(data.attempts);
    pestrol::AttemptsCsv(selected);
    pestrol::AttributeTimesCsv(selected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pestrol::ClassReader reader({ PlaceInput(data, size).string() });
    reader.Refresh(kToday);
    const pestrol::ClassData& read = reader.Data();
    LayOut(read, {}, pestrol::PupilOrder::NeedsHelp);
    if (!read.attempts.empty()) {
        pestrol::OverviewFilter one;
        one.pupil = read.attempts.front().pupil;
        one.from = pestrol::CivilDate { 2026, 1, 1 };
        LayOut(read, one, pestrol::PupilOrder::ClassList);
    }
    return 0;
}
