// Report files as the teacher's overview finds them, hand-edited or planted by anyone: read
// as a class, laid out on every page for the whole class and for its first pupil, and
// written as both CSV files.
#include "overview/ClassCsv.h"
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const pestrol::CivilDate kToday { 2026, 12, 13 };

fs::path FreshReport(const std::uint8_t* data, std::size_t size)
{
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("pestrol-overview-fuzz-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "report.xls";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void LayOut(const pestrol::ClassData& data, pestrol::OverviewFilter filter)
{
    const pestrol::PageSet pages = pestrol::OverviewPages(data, { L"Итоги", filter, kToday });
    if (pages.pages.empty())
        __builtin_trap();  // every overview has at least its first page
    const auto selected = filter.Select(data.attempts);
    pestrol::AttemptsCsv(selected);
    pestrol::AttributeTimesCsv(selected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pestrol::ClassReader reader({ FreshReport(data, size).string() });
    reader.Refresh(kToday);
    const pestrol::ClassData& read = reader.Data();
    LayOut(read, {});
    if (!read.attempts.empty()) {
        pestrol::OverviewFilter one;
        one.pupil = read.attempts.front().pupil;
        one.from = pestrol::CivilDate { 2026, 1, 1 };
        LayOut(read, one);
    }
    return 0;
}
