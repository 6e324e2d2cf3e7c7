// Report files as a pupil's run finds them: loaded into the report, one row added, and
// saved back into the same file, which reads and merges it once more.
#include "report/SpreadsheetReport.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Memory-backed when there is such a folder: every save flushes the file to the disk.
fs::path Folder()
{
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                        : fs::temp_directory_path();
    return base / ("pestrol-report-fuzz-" + std::to_string(getpid()));
}

// A damaged file is kept aside under a new name on each save: start every input afresh.
fs::path FreshReport(const std::uint8_t* data, std::size_t size)
{
    const fs::path folder = Folder();
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "report.xls";
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path path = FreshReport(data, size);
    pestrol::SpreadsheetReport report(path.wstring(), L"Иванова Аня");
    report.AddRow(L"Правильных ответов", L"7", L"Number");
    report.AddEmptyRow();
    report.Save();
    return 0;
}
