#include "report/ReportTestSupport.h"
#include "report/SpreadsheetReport.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace pestrol {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Rows;
using test::SheetRows;
using test::TempFolder;

// Any pupil may replace any file in the shared folder. Each case plants something there
// before a save and says what must hold afterwards.
struct Planted {
    const char* what;
    std::function<void(const TempFolder&)> plant;
    std::function<bool(const TempFolder&)> untouched;
};

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

const std::string kReport = "report.xls";
const std::string kOther = "other user's file";

void PlantOtherFile(const TempFolder& folder)
{
    test::WriteBytes(folder / kOther, "private");
    fs::permissions(folder / kOther, fs::perms::owner_read | fs::perms::owner_write);
}

bool OtherFileUntouched(const TempFolder& folder)
{
    return ReadBytes(folder / kOther) == "private" && ModeOf(folder / kOther) == 0600;
}

class HostileSharedFolder : public testing::TestWithParam<Planted> { };

// The save returns at once, whatever was planted, never reads without bound, changes
// nothing it did not make, and the rows stay pending until the report can be had again.
TEST_P(HostileSharedFolder, NeitherHangsNorChangesWhatWasPlantedAndKeepsTheRows)
{
    TempFolder folder;
    GetParam().plant(folder);
    const int result = test::RunInChild([&] {
        ::alarm(10);  // a save that hangs ends the child: the case fails
        SpreadsheetReport report(FromUtf8(folder / kReport), L"Иванов");
        report.AddRow(L"Пол", L"1500", L"Number");
        report.Save();
        if (!GetParam().untouched(folder))
            return 1;
        // The planted thing goes; the next save takes the rows that waited.
        if (!fs::is_regular_file(fs::symlink_status(folder / kReport)))
            fs::remove(folder / kReport);
        return report.Save() ? 0 : 2;
    });
    ASSERT_EQ(result, 0) << GetParam().what;
    EXPECT_EQ(SheetRows(folder / kReport).at(L"Иванов"), (Rows { { L"Пол", L"1500" } }));
}

INSTANTIATE_TEST_SUITE_P(Report, HostileSharedFolder,
    testing::Values(
        Planted { "a link at the lock's place",
            [](const TempFolder& f) {
                PlantOtherFile(f);
                fs::create_symlink(f / kOther, f / ("." + kReport + ".lock"));
            },
            OtherFileUntouched },
        Planted { "a FIFO as the report", [](const TempFolder& f) { ::mkfifo((f / kReport).c_str(), 0666); },
            [](const TempFolder& f) { return fs::is_fifo(f / kReport); } },
        Planted { "a link to /dev/zero as the report",
            [](const TempFolder& f) { fs::create_symlink("/dev/zero", f / kReport); },
            [](const TempFolder& f) { return fs::is_symlink(f / kReport); } },
        Planted { "a link to another user's file as the report",
            [](const TempFolder& f) {
                PlantOtherFile(f);
                fs::create_symlink(f / kOther, f / kReport);
            },
            [](const TempFolder& f) { return OtherFileUntouched(f) && fs::is_symlink(f / kReport); } }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A report that cannot be opened is not damaged: it stays where it is, not kept aside.
TEST(ReportFolderSafety, AReportThatCannotBeOpenedStaysAndItsRowsWait)
{
    TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const int result = test::RunUnprivileged([&] {
        test::WriteBytes(folder / kReport, "the teacher's");
        fs::permissions(folder / kReport, fs::perms::none);
        SpreadsheetReport report(FromUtf8(folder / kReport), L"Иванов");
        report.AddRow(L"Пол", L"1500", L"Number");
        const bool saved = static_cast<bool>(report.Save());
        const bool stayed = fs::exists(folder / kReport) && !fs::exists(folder / "report.unreadable-1.xls");
        fs::remove(folder / kReport);
        return !saved && stayed && report.Save() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// The teacher's and the other pupils' accounts use the files whatever this one's umask.
TEST(ReportFolderSafety, FilesMadeThereAreReadableAndWritableByTheGroup)
{
    TempFolder folder;
    const int result = test::RunInChild([&] {
        ::umask(077);
        SpreadsheetReport report(FromUtf8(folder / kReport), L"Иванов");
        report.AddRow(L"Пол", L"1500", L"Number");
        if (!report.Save())
            return 1;
        const mode_t pending = ModeOf(folder / ("." + kReport + ".pending"));
        return ModeOf(folder / kReport) == 0664 && ModeOf(folder / ("." + kReport + ".lock")) == 0664
                && pending == 0775
            ? 0
            : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST(ReportFolderSafety, TemporaryFilesOfKilledSavesGoAtTheNextSave)
{
    TempFolder folder;
    for (const char* stale : { ".report.xls.4242-0-1.tmp", ".report.xls.4243-7-99.tmp" })
        test::WriteBytes(folder / stale, std::string(1 << 20, 'x'));
    test::WriteBytes(folder / "notes.tmp", "the teacher's");
    SpreadsheetReport report(FromUtf8(folder / kReport), L"Иванов");
    report.AddRow(L"Пол", L"1500", L"Number");
    ASSERT_TRUE(report.Save());
    std::vector<std::string> files = test::FilesIn(folder.Path());
    std::erase(files, ".report.xls.pending");
    EXPECT_EQ(files, (std::vector<std::string> { ".report.xls.lock", "notes.tmp", "report.xls" }));
}

}  // namespace
}  // namespace pestrol
