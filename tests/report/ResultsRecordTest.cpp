/*
 * Tests ResultsRecord: its start-time and number formatting, and where and how it writes each
 * attempt's rows into a spreadsheet report. The fixture points PESTROL_SHARED_DIR and
 * XDG_DATA_HOME into a temporary folder and gives each record a clock that reads m_now, so times
 * are fixed. Attempt drives one attempt through BeginAttempt, AddReportRow,
 * CountExtraInstructionCall and EndAttempt, and AttemptRows is the matching expected text. Tests
 * that depend on permissions run in a forked child under another user, and check fallback from the
 * shared folder to the user folder and to the current folder.
 */
#include "report/ReportTestSupport.h"
#include "report/ReportFolder.h"
#include "report/ResultsRecord.h"

#include "exercise/Appearance.h"
#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <sys/stat.h>

namespace pestrol {
namespace {

namespace fs = std::filesystem;
using test::Rows;
using test::ScopedEnvironment;
using test::SheetRows;
using test::TempFolder;

const std::wstring kTitle = L"00517 Тренажер «Пестроль»";
// The file name is the title plus ".xls", kept under VESK in whichever folder takes the report.
const std::string kFileName = "00517 Тренажер «Пестроль».xls";

std::time_t LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 lets mktime decide on daylight saving itself, so the formatted fields match those given
    // in any time zone.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(ResultsRecord, StartTimesAreWrittenWithEnglishMonthsAndTwoDigitFields)
{
    EXPECT_EQ(FormatStartTime(LocalTime(2008, 12, 9, 14, 5)), L"09-December-2008 14:05");
    EXPECT_EQ(FormatStartTime(LocalTime(2009, 3, 1, 9, 5)), L"01-March-2009 09:05");
    EXPECT_EQ(FormatStartTime(LocalTime(2024, 5, 31, 0, 0)), L"31-May-2024 00:00");
}

TEST(ResultsRecord, NumbersArePlainDecimals)
{
    EXPECT_EQ(FormatNumber(0), L"0");
    EXPECT_EQ(FormatNumber(-1), L"-1");
    EXPECT_EQ(FormatNumber(1234567), L"1234567");
    // 5000000000 exceeds 32 bits, so the expected text shows FormatNumber keeps 64-bit values
    // whole.
    EXPECT_EQ(FormatNumber(5000000000LL), L"5000000000");
}

// A report folder of our own in place of /var/lib, and a user folder for the fallback.
class ResultsRecordFiles : public testing::Test {
protected:
    std::string SharedFolder() const { return m_folder / "shared"; }
    std::string UserFolder() const { return m_folder / "user"; }
    std::string SharedReport() const { return SharedFolder() + "/VESK/" + kFileName; }
    std::string UserReport() const { return UserFolder() + "/VESK/" + kFileName; }

    // Only the shared folder is made; the user folder stays absent, so its existence shows that a
    // fallback happened.
    void SetUp() override { fs::create_directory(SharedFolder()); }

    // One attempt: 17 attribute times, two extra instruction calls, 65 seconds.
    void Attempt(ResultsRecord& record)
    {
        record.BeginAttempt();
        // The clock moves between begin and end, so EndAttempt sees 65 seconds.
        m_now += 65;
        for (int i = 0; i < kAttributeCount; ++i)
            record.AddReportRow(std::wstring(kAttributeLabels[i]), FormatNumber(i * 100), L"Number");
        record.CountExtraInstructionCall();
        record.CountExtraInstructionCall();
        record.EndAttempt();
    }

    Rows AttemptRows() const
    {
        Rows rows { { L"Время начала работы с упражнением", FormatStartTime(kStart) } };
        for (int i = 0; i < kAttributeCount; ++i)
            rows.push_back({ std::wstring(kAttributeLabels[i]), FormatNumber(i * 100) });
        rows.push_back({ L"Количество дополнительных вызовов инструкций", L"2" });
        rows.push_back({ L"Общее время работы с упражнением. с.", L"65" });
        // The empty row ends an attempt; TableRows reads a Row with no cells back as an empty
        // vector.
        rows.push_back({});
        return rows;
    }

    // The unprivileged child must be able to make its folders.
    void OpenToEveryone()
    {
        // perms::all is 0777 on both folders, as under root the child runs as another user.
        fs::permissions(m_folder.Path(), fs::perms::all);
        fs::permissions(SharedFolder(), fs::perms::all);
    }

    ResultsRecord::Clock Clock()
    {
        // The lambda reads m_now at each call, so a test steers time by assigning it; a record
        // must not outlive the fixture.
        return [this] { return m_now; };
    }

    static constexpr std::time_t kStart = 1228831500;
    std::time_t m_now = kStart;
    TempFolder m_folder;
    // Declared after m_folder, since members are built in order and SharedFolder() needs its path;
    // destroyed in reverse, the variables are restored before the folder is removed.
    ScopedEnvironment m_shared { "PESTROL_SHARED_DIR", SharedFolder().c_str() };
    ScopedEnvironment m_user { "XDG_DATA_HOME", UserFolder().c_str() };
};

TEST_F(ResultsRecordFiles, AFirstRunCreatesTheFolderAndTheFileWithThePupilsWorksheet)
{
    {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"Ivanov");
        Attempt(record);
        // The clock is put back before SaveReport, yet the expected rows still carry 65 seconds,
        // taken when the attempt ended.
        m_now = kStart;
        record.SaveReport();
    }
    EXPECT_EQ(SheetRows(SharedReport()), (std::map<std::wstring, Rows> { { L"Ivanov", AttemptRows() } }));
    EXPECT_FALSE(fs::exists(UserFolder()));
}

TEST_F(ResultsRecordFiles, LaterRunsAppendBelowTheOldRowsOrInANewWorksheet)
{
    // No SaveReport here, yet each record's rows still reach the file, and a later run finds the
    // earlier ones there.
    for (const wchar_t* name : { L"Ivanov", L"Ivanov", L"Петрова" }) {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(name);
        Attempt(record);
        m_now = kStart;
    }
    Rows twice = AttemptRows();
    const Rows once = AttemptRows();
    // Ivanov ran twice, so his sheet holds two attempts, one after the other.
    twice.insert(twice.end(), once.begin(), once.end());
    const auto sheets = SheetRows(SharedReport());
    EXPECT_EQ(sheets.at(L"Ivanov"), twice);
    EXPECT_EQ(sheets.at(L"Петрова"), once);
}

TEST_F(ResultsRecordFiles, ARetryWithTheSameNameKeepsBothSetsOfRows)
{
    ResultsRecord record(kTitle, Clock());
    record.OpenReport(L"Иванов");
    Attempt(record);
    m_now = kStart;
    // Reopening within the same record neither drops nor repeats rows: the sheet ends with exactly
    // twice the rows of one attempt.
    record.OpenReport(L"Иванов");
    Attempt(record);
    record.SaveReport();
    EXPECT_EQ(SheetRows(SharedReport()).at(L"Иванов").size(), 2 * AttemptRows().size());
}

TEST_F(ResultsRecordFiles, AnEmptyNameWritesNothingAnywhere)
{
    {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"");
        EXPECT_EQ(record.Report(), nullptr);
        // With no report open, the attempt's calls still run and write nothing.
        Attempt(record);
        record.SaveReport();
        EXPECT_FALSE(record.SaveReportAs(FromUtf8(m_folder / "copy.xls")));
    }
    // Not even the VESK folder is made in the shared folder.
    EXPECT_TRUE(fs::is_empty(SharedFolder()));
    EXPECT_FALSE(fs::exists(UserFolder()));
    EXPECT_FALSE(fs::exists(m_folder / "copy.xls"));
}

TEST_F(ResultsRecordFiles, AnUnusableSharedFolderSendsTheReportToTheUserFolder)
{
    test::WriteBytes(SharedFolder() + "/file", "not a folder");
    // Points the shared variable at a regular file; when this goes out of scope, the fixture's
    // value comes back.
    const ScopedEnvironment shared("PESTROL_SHARED_DIR", (SharedFolder() + "/file").c_str());
    testing::internal::CaptureStderr();
    {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"Иванов");
        Attempt(record);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // The fallback is reported on stderr, naming the user folder's VESK path.
    EXPECT_NE(said.find(UserFolder() + "/VESK"), std::string::npos) << said;
    EXPECT_EQ(SheetRows(UserReport()).at(L"Иванов"), AttemptRows());
}

TEST_F(ResultsRecordFiles, WithoutHomeOrDataFolderTheUserFolderComesFromThePasswordFile)
{
    const ScopedEnvironment home("HOME", nullptr);
    const ScopedEnvironment data("XDG_DATA_HOME", "relative/is/ignored");
    // The relative XDG_DATA_HOME must leave no trace in the folder chosen.
    EXPECT_EQ(UserReportFolder().empty(), false);
    EXPECT_EQ(ToUtf8(UserReportFolder()).find("relative"), std::string::npos);
}

TEST_F(ResultsRecordFiles, AReadOnlySharedFolderSendsTheReportToTheUserFolder)
{
    OpenToEveryone();
    // Root ignores folder permissions, so the check runs under another user.
    const int result = test::RunUnprivileged([&] {
        fs::create_directories(SharedFolder() + "/VESK");
        // Owner read and execute only: the child can list VESK but cannot create the report in it.
        fs::permissions(SharedFolder() + "/VESK", fs::perms::owner_read | fs::perms::owner_exec);
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"Иванов");
        Attempt(record);
        record.SaveReport();
        // If the sheet is missing, at() throws, and the child exits with 98.
        return SheetRows(UserReport()).at(L"Иванов") == AttemptRows() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// The shared folder turns read-only while the pupil works: the rows already safe beside the
// report wait there, none goes to the user's folder, and the next run that can write the
// folder brings them in.
TEST_F(ResultsRecordFiles, RowsSafeInTheSharedFolderWaitThereWhenItTurnsReadOnly)
{
    OpenToEveryone();
    const int result = test::RunUnprivileged([&] {
        {
            ResultsRecord record(kTitle, Clock());
            record.OpenReport(L"Иванов");
            record.BeginAttempt();
            fs::permissions(SharedFolder() + "/VESK", fs::perms::owner_read | fs::perms::owner_exec);
            record.EndAttempt();
            record.SaveReport();
        }
        // 1 if either folder got a report file.
        if (fs::exists(SharedReport()) || fs::exists(UserReport()))
            return 1;
        fs::permissions(SharedFolder() + "/VESK", fs::perms::owner_all);
        ResultsRecord later(kTitle, Clock());
        later.OpenReport(L"Петров");
        Attempt(later);
        later.SaveReport();
        // Four rows: AttemptRows less its attribute rows, as no attribute row was added before
        // EndAttempt.
        return SheetRows(SharedReport()).at(L"Иванов").size() == 4 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(ResultsRecordFiles, SaveAsToAnImpossiblePathSaysSoAndTheReportGoesOn)
{
    ResultsRecord record(kTitle, Clock());
    record.OpenReport(L"Иванов");
    Attempt(record);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(record.SaveReportAs(FromUtf8(m_folder / "missing/copy.xls")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing/copy.xls"), std::string::npos);
    EXPECT_TRUE(record.SaveReportAs(FromUtf8(m_folder / "copy.xls")));
    // SaveReportAs writes a copy and leaves the report's own path unchanged.
    EXPECT_EQ(ToUtf8(record.Report()->Path()), SharedReport());
    record.SaveReport();
    // The copy was written before SaveReport, yet it matches the saved file byte for byte.
    EXPECT_EQ(test::ReadBytes(m_folder / "copy.xls"), test::ReadBytes(SharedReport()));
}


// A run ended (SIGTERM) while the instruction still plays has written no row.
TEST_F(ResultsRecordFiles, AWorksheetAppearsOnlyWithItsFirstRow)
{
    {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"Иванов");
        Attempt(record);
    }
    {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"Петрова");
    }
    EXPECT_EQ(SheetRows(SharedReport()).count(L"Петрова"), 0u);
}

// Neither folder can take the rows (the report goes to the current folder, which cannot be
// written either): Retry with the same name and another attempt keep them all until a save
// can write them.
TEST_F(ResultsRecordFiles, RowsThatCannotBeSavedSurviveRetry)
{
    OpenToEveryone();
    const std::string later = m_folder / "later";
    fs::create_directory(later);
    fs::permissions(later, fs::perms::all);
    const int result = test::RunUnprivileged([&] {
        ::setenv("PESTROL_SHARED_DIR", (SharedFolder() + "/no-such-folder").c_str(), 1);
        ::setenv("XDG_DATA_HOME", "/proc/no-such-folder", 1);
        // The current folder, the last resort, is /proc too, so no save can succeed yet.
        if (::chdir("/proc") != 0)
            return 2;
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(L"Иванов");
        Attempt(record);
        record.OpenReport(L"Иванов");
        Attempt(record);
        // A writable current folder: the save that follows writes both attempts there.
        if (::chdir(later.c_str()) != 0)
            return 3;
        record.SaveReport();
        // The report lands as kFileName directly in the current folder, with no VESK folder.
        const auto sheets = SheetRows(later + "/" + kFileName);
        return sheets.count(L"Иванов") == 1 && sheets.at(L"Иванов").size() == 2 * AttemptRows().size()
            ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

struct TypedNames {
    std::wstring first, second;
    std::vector<std::wstring> sheets;  // the worksheets they end in, in order
};

class TypedNameRules : public ResultsRecordFiles, public testing::WithParamInterface<TypedNames> { };

TEST_P(TypedNameRules, GiveWorksheetsASpreadsheetTellsApart)
{
    for (const std::wstring& name : { GetParam().first, GetParam().second }) {
        ResultsRecord record(kTitle, Clock());
        record.OpenReport(name);
        Attempt(record);
    }
    std::vector<std::wstring> sheets;
    for (const auto& [sheet, rows] : SheetRows(SharedReport())) {
        // Each worksheet holds whole attempts only.
        EXPECT_EQ(rows.size() % AttemptRows().size(), 0u);
        sheets.push_back(sheet);
    }
    // Sorted, as the map returns worksheets in wide-string order.
    std::vector<std::wstring> expected = GetParam().sheets;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sheets, expected);
}

// Test names are built from the index, as the names under test are not valid test names.
INSTANTIATE_TEST_SUITE_P(Report, TypedNameRules,
    testing::Values(
        // Case only: the later name follows the "~" rule, in either alphabet.
        TypedNames { L"Иванов", L"иванов", { L"Иванов", L"иванов~507884" } },
        TypedNames { L"anna", L"ANNA", { L"anna", L"ANNA~4E137B" } },
        // Spaces at either end are not part of the name.
        TypedNames { L"  Иванов ", L"Иванов", { L"Иванов" } },
        // A quote or an apostrophe at the end is replaced as at the start.
        TypedNames { L"Маша \"Зайка\"", L"'Ира'", { L"Маша 'Зайка_~672428", L"_Ира_~577978" } }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ResultsRecordFiles, ANameOfOnlySpacesIsEmpty)
{
    ResultsRecord record(kTitle, Clock());
    record.OpenReport(L"   ");
    // Trimmed to nothing, the name is empty and no report is opened.
    EXPECT_EQ(record.Report(), nullptr);
}

}  // namespace
}  // namespace pestrol
