// Every row reaches one report exactly once, whatever the shared folder holds: files planted
// by a pupil, a damaged or missing record of what was merged, a full disk, a lock that
// cannot be had when a run ends.
#include "report/AttemptLabels.h"
#include "report/ReportFile.h"
#include "report/ReportTestSupport.h"
#include "report/ResultsRecord.h"
#include "report/SpreadsheetReport.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace pestrol {
namespace {

namespace fs = std::filesystem;
using test::Rows;
using test::SheetRows;
using test::TempFolder;

const std::string kReport = "report.xls";

std::string PendingFolder(const TempFolder& folder)
{
    return folder / ("." + kReport + ".pending");
}

std::vector<std::string> RowsFiles(const std::string& pendingFolder)
{
    std::vector<std::string> names = test::FilesIn(pendingFolder);
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".rows"); });
    return names;
}

std::string Field(std::string_view text)
{
    return std::to_string(text.size()) + ":" + std::string(text);
}

// A frame as the writer makes it, with a correct checksum, around any payload.
std::string Frame(const std::string& payload)
{
    boost::crc_32_type crc;
    crc.process_bytes(payload.data(), payload.size());
    char header[32];
    std::snprintf(header, sizeof header, "PRW1%08zx%08x", payload.size(), crc.checksum());
    return header + payload + "\n";
}

std::string Record(std::string_view sequence, std::string_view kind = "E", std::string_view pupil = "Петров")
{
    return Field(Field(sequence) + Field(pupil) + Field(kind));
}

// One row of the pupil's saved into the report by a run of its own.
bool SavedRow(const std::string& path, const wchar_t* pupil, const wchar_t* value)
{
    SpreadsheetReport report(FromUtf8(path), pupil);
    report.AddRow(L"Пол", value, L"Number");
    return static_cast<bool>(report.Save());
}

struct PlantedFrame {
    const char* what;
    std::string bytes;
};

class PlantedPendingFile : public testing::TestWithParam<PlantedFrame> { };

// A file no run of ours wrote is skipped and left where a person can look at it; the other
// runs' rows are merged as ever, by this save and the next.
TEST_P(PlantedPendingFile, IsSkippedAndTheOtherRunsRowsAreMerged)
{
    TempFolder folder;
    const std::string path = folder / kReport;
    {
        SpreadsheetReport other(FromUtf8(path), L"Сидоров");
        other.AddRow(L"Пол", L"1", L"Number");
        ASSERT_TRUE(other.Flush());
    }
    const std::string planted = PendingFolder(folder) + "/00000000000000001-host-1-00000000.rows";
    test::WriteBytes(planted, GetParam().bytes);
    const int result = test::RunInChild([&] {
        for (const wchar_t* pupil : { L"Иванов", L"Петров" }) {
            if (!SavedRow(path, pupil, L"2"))
                return 1;
        }
        return 0;
    });
    ASSERT_EQ(result, 0) << GetParam().what;
    const auto sheets = SheetRows(path);
    EXPECT_EQ(sheets.at(L"Сидоров"), (Rows { { L"Пол", L"1" } })) << GetParam().what;
    EXPECT_EQ(sheets.at(L"Иванов"), (Rows { { L"Пол", L"2" } })) << GetParam().what;
    EXPECT_EQ(sheets.at(L"Петров"), (Rows { { L"Пол", L"2" } })) << GetParam().what;
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(PendingFolder(folder)))
        kept = kept || test::ReadBytes(entry.path().string()) == GetParam().bytes;
    EXPECT_TRUE(kept) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Report, PlantedPendingFile,
    testing::Values(PlantedFrame { "a sequence that is no number", Frame(Record("x1")) },
        PlantedFrame { "a sequence of 23 nines", Frame(Record(std::string(23, '9'))) },
        PlantedFrame { "a sequence one past the largest", Frame(Record("18446744073709551616")) },
        PlantedFrame { "a signed sequence", Frame(Record("-1")) },
        PlantedFrame { "a sequence with a space", Frame(Record(" 1")) },
        PlantedFrame { "a kind of record that does not exist", Frame(Record("1", "Z")) },
        PlantedFrame { "a good frame, then a bad one", Frame(Record("1", "E", "Гость")) + Frame(Record("x2")) },
        PlantedFrame { "a damaged checksum", "PRW10000000a00000000" + Record("1") + "\n" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct RecordTampering {
    const char* what;
    std::function<void(const std::string& record, const std::string& older)> tamper;
};

void RandomBytes(const std::string& record, const std::string&)
{
    std::mt19937 random(700);
    std::string bytes(700, 0);
    for (char& c : bytes)
        c = static_cast<char>(random());
    test::WriteBytes(record, bytes);
}

class TamperedMergeRecord : public testing::TestWithParam<RecordTampering> { };

// Run A is in the exercise when run B ends and merges A's first rows; then the record of
// merged rows is damaged, lost or set back. When A ends, the report itself tells which of
// A's rows it already holds.
TEST_P(TamperedMergeRecord, DoublesNoRowTheReportHolds)
{
    TempFolder folder;
    const std::string path = folder / kReport;
    const std::string record = PendingFolder(folder) + "/merged";
    SpreadsheetReport a(FromUtf8(path), L"Иванов");
    a.AddRow(kStartLabel, L"09-December-2008 14:05", L"String");
    a.AddRow(L"Пол", L"1", L"Number");
    ASSERT_TRUE(a.Flush());
    {
        SpreadsheetReport c(FromUtf8(path), L"Сидоров");
        c.AddRow(L"Пол", L"3", L"Number");
        ASSERT_TRUE(c.Save());
    }
    const std::string older = test::ReadBytes(record);
    a.AddRow(L"Одежда", L"2", L"Number");
    ASSERT_TRUE(a.Flush());
    {
        SpreadsheetReport b(FromUtf8(path), L"Петров");
        b.AddRow(L"Пол", L"2", L"Number");
        ASSERT_TRUE(b.Save());
    }
    GetParam().tamper(record, older);
    a.AddRow(kCountLabel, L"0", L"Number");
    a.AddEmptyRow();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(a.Save());
    testing::internal::GetCapturedStderr();
    const auto sheets = SheetRows(path);
    EXPECT_EQ(sheets.at(L"Иванов"),
        (Rows { { kStartLabel, L"09-December-2008 14:05" }, { L"Пол", L"1" }, { L"Одежда", L"2" },
            { kCountLabel, L"0" }, {} }))
        << GetParam().what;
    EXPECT_EQ(sheets.at(L"Сидоров"), (Rows { { L"Пол", L"3" } })) << GetParam().what;
    EXPECT_EQ(sheets.at(L"Петров"), (Rows { { L"Пол", L"2" } })) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Report, TamperedMergeRecord,
    testing::Values(RecordTampering { "700 random bytes", RandomBytes },
        RecordTampering { "removed", [](const std::string& record, const std::string&) { fs::remove(record); } },
        RecordTampering { "emptied", [](const std::string& record, const std::string&) { test::WriteBytes(record, ""); } },
        RecordTampering { "set back to an older one",
            [](const std::string& record, const std::string& older) { test::WriteBytes(record, older); } },
        RecordTampering { "saying nothing was merged",
            [](const std::string& record, const std::string&) {
                test::WriteBytes(record, "pestrol-merged 1\nreport 0 0 0\nbefore 0 0 0\n");
            } }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A run whose rows another run merged, and which cannot take the lock when it ends, leaves
// no file behind: all its rows are in the report.
TEST(ExactlyOnce, ARunWhoseRowsAreAllMergedLeavesNoPendingFile)
{
    TempFolder folder;
    const std::string path = folder / kReport;
    {
        SpreadsheetReport a(FromUtf8(path), L"Иванов");
        a.AddRow(L"Пол", L"1", L"Number");
        ASSERT_TRUE(a.Flush());
        SpreadsheetReport b(FromUtf8(path), L"Петров");
        b.AddRow(L"Пол", L"2", L"Number");
        ASSERT_TRUE(b.Save());
        const ReportFileLock busy(path);
        ASSERT_TRUE(busy.Held());
        a.Save();
        EXPECT_FALSE(a.HasUnsavedRows());
    }
    EXPECT_EQ(RowsFiles(PendingFolder(folder)), std::vector<std::string>());
    EXPECT_EQ(SheetRows(path).at(L"Иванов"), (Rows { { L"Пол", L"1" } }));
}

// A run that ended between making its file and naming it leaves an empty "<run>.rows.new":
// the next save removes it once it is old. A young one may belong to a run in that very
// moment, a locked one to a run that lives, one with bytes in it to no run of ours: they stay.
TEST(ExactlyOnce, EmptyUnnamedFilesOfEndedRunsGo)
{
    TempFolder folder;
    const std::string path = folder / kReport;
    ASSERT_TRUE(SavedRow(path, L"Иванов", L"1"));
    const std::string pending = PendingFolder(folder);
    const auto plant = [&](const std::string& name, const std::string& bytes, bool old) {
        test::WriteBytes(pending + "/" + name, bytes);
        if (old)
            fs::last_write_time(pending + "/" + name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    plant("1-old.rows.new", "", true);
    plant("2-young.rows.new", "", false);
    plant("3-planted.rows.new", "PRW1", true);
    plant("4-living.rows.new", "", true);
    const FileDescriptor living(::open((pending + "/4-living.rows.new").c_str(), O_RDONLY));
    ASSERT_TRUE(TryLockFile(living.Get(), false));

    ASSERT_TRUE(SavedRow(path, L"Петров", L"2"));
    std::vector<std::string> left = test::FilesIn(pending);
    std::erase_if(left, [](const std::string& name) { return !name.ends_with(".new"); });
    EXPECT_EQ(left, (std::vector<std::string> { "2-young.rows.new", "3-planted.rows.new", "4-living.rows.new" }));
    EXPECT_EQ(SheetRows(path).at(L"Петров"), (Rows { { L"Пол", L"2" } }));
}

// A small file system of its own for the shared folder, so that it can be filled up.
class FullShare : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        fs::create_directory(m_shared);
        ASSERT_EQ(::mount("tmpfs", m_shared.c_str(), "tmpfs", 0, "size=1m"), 0);
        m_mounted = true;
    }

    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_shared.c_str(), MNT_DETACH);
    }

    void Fill()
    {
        std::ofstream filler(m_shared + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }

    void Free() { fs::remove(m_shared + "/filler"); }

    // One attempt, its rows noted as they are added.
    void Attempt(ResultsRecord& record)
    {
        record.BeginAttempt();
        m_rows.push_back({ kStartLabel, FormatStartTime(m_now) });
        m_now += 65;
        for (int i = 0; i < 17; ++i) {
            record.AddReportRow(L"Признак " + std::to_wstring(i), FormatNumber(i * 100), L"Number");
            m_rows.push_back({ L"Признак " + std::to_wstring(i), FormatNumber(i * 100) });
        }
        record.EndAttempt();
        m_rows.push_back({ kCountLabel, L"0" });
        m_rows.push_back({ kTotalLabel, L"65" });
        m_rows.push_back({});
    }

    ResultsRecord::Clock Clock()
    {
        return [this] { return m_now; };
    }

    std::string SharedReport() const { return m_shared + "/VESK/report.xls"; }
    std::string UserReport() const { return m_folder / "user/VESK/report.xls"; }

    TempFolder m_folder;
    std::string m_shared = m_folder / "shared";
    test::ScopedEnvironment m_sharedEnvironment { "PESTROL_SHARED_DIR", m_shared.c_str() };
    test::ScopedEnvironment m_userEnvironment { "XDG_DATA_HOME", (m_folder / "user").c_str() };
    bool m_mounted = false;
    std::time_t m_now = 1228831500;
    Rows m_rows;
};

// Run A is in the exercise when run B ends and merges A's start row; then the share fills
// up and A goes on for three attempts and closes. Rows that reached A's pending file stay
// in the share and come into its report once there is room again; only the rest go to the
// pupil's own folder; no row is in both.
TEST_F(FullShare, KeepsTheRowsSafeThereAndSendsOnlyTheRestToTheUserFolder)
{
    testing::internal::CaptureStderr();
    {
        ResultsRecord a(L"report", Clock());
        a.OpenReport(L"Иванов");
        a.BeginAttempt();
        m_rows.push_back({ kStartLabel, FormatStartTime(m_now) });
        {
            ResultsRecord b(L"report", Clock());
            b.OpenReport(L"Петров");
            b.BeginAttempt();
            b.EndAttempt();
        }
        ASSERT_EQ(SheetRows(SharedReport()).at(L"Иванов").size(), 1u);
        Fill();
        for (int i = 0; i < 17; ++i)
            a.AddReportRow(L"Признак " + std::to_wstring(i), FormatNumber(i * 100), L"Number");
        a.EndAttempt();
        for (int i = 0; i < 17; ++i)
            m_rows.push_back({ L"Признак " + std::to_wstring(i), FormatNumber(i * 100) });
        m_rows.push_back({ kCountLabel, L"0" });
        m_rows.push_back({ kTotalLabel, L"0" });
        m_rows.push_back({});
        Attempt(a);
        Attempt(a);
        a.SaveReport();
        EXPECT_EQ(SheetRows(SharedReport()).at(L"Иванов").size(), 1u);
        Free();
    }
    testing::internal::GetCapturedStderr();
    Rows both = SheetRows(SharedReport()).at(L"Иванов");
    const auto user = SheetRows(UserReport());
    if (user.contains(L"Иванов"))
        both.insert(both.end(), user.at(L"Иванов").begin(), user.at(L"Иванов").end());
    EXPECT_EQ(both, m_rows);
    EXPECT_EQ(RowsFiles(m_shared + "/VESK/.report.xls.pending"), std::vector<std::string>());
}

}  // namespace
}  // namespace pestrol
