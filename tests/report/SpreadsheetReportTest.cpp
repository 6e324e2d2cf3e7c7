/*
 * Checks SpreadsheetReport end to end on real files in a temporary folder. Each test builds a
 * report for a path and a pupil's worksheet name, adds rows and saves. It then reads the bytes
 * back, either comparing them with a golden file or parsing them into worksheet rows with
 * SheetRows. Saving merges with what is already on disk, so tests reopen one file under the same
 * or other names, keep two reports open on it at once, and use SaveAs. Damaged, hostile or
 * oversized files must be set aside under a numbered name, replaced by a fresh report, and named
 * on stderr.
 */
#include "report/ReportTestSupport.h"
#include "report/ReportText.h"
#include "report/SpreadsheetReport.h"
#include "report/WorkbookNormaliser.h"
#include "report/XmlText.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace pestrol {
namespace {

using test::ReadBytes;
using test::Rows;
using test::SheetRows;
using test::TempFolder;

// PESTROL_TEST_DIR is a string macro from the build, joined to the suffix by literal
// concatenation, so the golden files are read from the source tree.
const std::string kGoldenDir = PESTROL_TEST_DIR "/report/golden/";
// Seven tabs and a space, the indentation counted and searched for in the new report's bytes.
constexpr std::string_view kRun = "\t\t\t\t\t\t\t ";

// Reports take wide paths while the test helpers take UTF-8 ones; the Cyrillic file name in the
// SaveAs test depends on this conversion.
std::wstring Wide(const std::string& path)
{
    return FromUtf8(path);
}

// With PESTROL_UPDATE_GOLDEN set the expected file is written instead of compared.
void ExpectGolden(const std::string& produced, const std::string& goldenName)
{
    const std::string golden = kGoldenDir + goldenName;
    // Only the variable's presence is checked, so any value, even an empty one, regenerates. The
    // comparison that follows then passes trivially, and a regenerating run proves nothing about
    // the output.
    if (std::getenv("PESTROL_UPDATE_GOLDEN") != nullptr)
        test::WriteBytes(golden, ReadBytes(produced));
    EXPECT_EQ(ReadBytes(produced), ReadBytes(golden)) << "differs from " << golden;
}

// Overlapping matches each count, because the search resumes one character after the last hit:
// "aa" occurs twice in "aaa".
std::size_t Count(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(SpreadsheetReport, ANewReportIsTheTemplateWithTheWorksheetAndItsColumns)
{
    TempFolder folder;
    const std::string path = folder / "new.xls";
    SpreadsheetReport report(Wide(path), L"Ivanov");
    ASSERT_TRUE(report.Save());
    ExpectGolden(path, "new.xml");

    const std::string bytes = ReadBytes(path);
    // rfind from position 0 can only match at the start, so this asserts that the file begins with
    // the XML declaration.
    EXPECT_EQ(bytes.rfind(R"(<?xml version="1.0" encoding="UTF-8")", 0), 0u);
    EXPECT_NE(bytes.find(R"(<?mso-application progid="Excel.Sheet"?>)"), std::string::npos);
    // The 28 runs between the tags inside the workbook; the worksheet comes after the last.
    EXPECT_EQ(Count(bytes, kRun), 28u);
    // The whole tail, from the last run to the root's end tag: the worksheet named after the
    // pupil, an empty table with two fixed-width columns, and nothing after it.
    EXPECT_NE(bytes.find(std::string(kRun) + "<Worksheet ss:Name=\"Ivanov\"><Table>"
                  "<Column ss:AutoFitWidth=\"0\" ss:Width=\"240\"/>"
                  "<Column ss:AutoFitWidth=\"0\" ss:Width=\"96\"/></Table></Worksheet>"
                  "</Workbook>"),
        std::string::npos);
    // A new report holds exactly one worksheet, and it has no rows.
    EXPECT_EQ(SheetRows(path), (std::map<std::wstring, Rows> { { L"Ivanov", {} } }));
}

TEST(SpreadsheetReport, RowsHoldALabelCellAndATypedValueCell)
{
    TempFolder folder;
    const std::string path = folder / "rows.xls";
    SpreadsheetReport report(Wide(path), L"Иванов");
    report.AddRow(L"Пол", L"1500", L"Number");
    report.AddRow(L"Время начала работы с упражнением", L"09-December-2008 14:05", L"String");
    report.AddRow(L"Метка \"в кавычках\"", L"-1", L"Number");
    report.AddEmptyRow();
    ASSERT_TRUE(report.Save());
    ExpectGolden(path, "rows.xml");

    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("<Row><Cell><Data ss:Type=\"String\">Пол</Data></Cell>"
                         "<Cell><Data ss:Type=\"Number\">1500</Data></Cell></Row>"),
        std::string::npos);
    // A double quote in a label is written as an apostrophe, so no &quot; reference appears
    // anywhere in the file.
    EXPECT_NE(bytes.find("Метка 'в кавычках'"), std::string::npos);
    EXPECT_EQ(bytes.find("&quot;"), std::string::npos);
    // An empty row is written as a self-closing Row. Rows keep the order they were added in, so
    // this one sits directly before the table's end.
    EXPECT_NE(bytes.find("<Row/></Table>"), std::string::npos);
}

TEST(SpreadsheetReport, ReopeningAppendsToTheSameWorksheetOrAddsAnother)
{
    TempFolder folder;
    const std::string path = folder / "again.xls";
    {
        SpreadsheetReport first(Wide(path), L"Иванов");
        first.AddRow(L"Пол", L"1500", L"Number");
        ASSERT_TRUE(first.Save());
    }
    {
        // The same pupil's name finds the existing worksheet, and the new row goes after the saved
        // one.
        SpreadsheetReport same(Wide(path), L"Иванов");
        same.AddRow(L"Сумка", L"700", L"Number");
        ASSERT_TRUE(same.Save());
    }
    {
        // A name with no worksheet yet adds a second worksheet instead of replacing the first.
        SpreadsheetReport other(Wide(path), L"Петрова");
        other.AddRow(L"Очки", L"300", L"Number");
        ASSERT_TRUE(other.Save());
    }
    ExpectGolden(path, "appended.xml");
    const auto sheets = SheetRows(path);
    EXPECT_EQ(sheets.at(L"Иванов"), (Rows { { L"Пол", L"1500" }, { L"Сумка", L"700" } }));
    EXPECT_EQ(sheets.at(L"Петрова"), (Rows { { L"Очки", L"300" } }));
    // The second pupil's worksheet follows the first.
    const std::string bytes = ReadBytes(path);
    EXPECT_LT(bytes.find("Иванов"), bytes.find("Петрова"));
}

TEST(SpreadsheetReport, NamesOutsideWindows1251StayDistinctWorksheets)
{
    // Narrowed to Windows-1251 each of these pairs would become one name full of "?".
    const std::vector<std::wstring> names = {
        L"Иванов Пётр",
        L"Гөлнур Сабирова",   // Tatar
        L"Гүлнур Сабирова",   // Tatar, another vowel
        L"Әлия Нұрланқызы",   // Kazakh
        L"Әлия Нурланкызы",
        L"Zoë Škoda",         // Latin with diacritics
        L"Zoe Skoda",
        L"Łucja Nowak",
    };
    TempFolder folder;
    const std::string path = folder / "names.xls";
    // Two rounds: on the second, each report must find the worksheet its name made in the first,
    // so every sheet ends with two rows.
    for (int round = 0; round < 2; ++round) {
        for (const auto& name : names) {
            SpreadsheetReport report(Wide(path), name);
            report.AddRow(L"Ученик", name, L"String");
            ASSERT_TRUE(report.Save());
        }
    }
    const auto sheets = SheetRows(path);
    // As many worksheets as names means that no two names were merged into one.
    ASSERT_EQ(sheets.size(), names.size());
    for (const auto& name : names)
        EXPECT_EQ(sheets.at(name), (Rows { { L"Ученик", name }, { L"Ученик", name } }));
}

TEST(SpreadsheetReport, CharactersXmlCannotHoldAreReplacedAndTheFileReadsBack)
{
    TempFolder folder;
    const std::string path = folder / "control.xls";
    // Five characters that XML 1.0 cannot hold: two control characters, the noncharacter U+FFFE, a
    // lone surrogate and a value beyond the Unicode range.
    const std::wstring nasty = std::wstring(L"a\x01" L"b\x1F" L"c") + wchar_t(0xFFFE)
        + wchar_t(0xD800) + wchar_t(0x110000) + L"\t\n&<>]]>😀";
    SpreadsheetReport report(Wide(path), L"Ученик");
    report.AddRow(nasty, L"1", L"Number");
    ASSERT_TRUE(report.Save());
    // Each of the five becomes U+FFFD. The tab, newline, markup characters, "]]>" and the emoji
    // come back unchanged.
    const std::wstring kept = L"a\xFFFD" L"b\xFFFD" L"c\xFFFD\xFFFD\xFFFD\t\n&<>]]>😀";
    EXPECT_EQ(SheetRows(path).at(L"Ученик"), (Rows { { kept, L"1" } }));
}

// A name as typed for a pupil, and the worksheet tab that SheetName must produce for it.
struct SheetNameCase {
    std::wstring typed;
    std::wstring sheet;
};

class SheetNames : public testing::TestWithParam<SheetNameCase> { };

TEST_P(SheetNames, AreValidForSpreadsheetsAndDeterministic)
{
    EXPECT_EQ(SheetName(GetParam().typed), GetParam().sheet);
}

// A name of at most 31 characters that needs no change stays as typed, with double quotes turned
// into apostrophes. A character a tab refuses, an apostrophe at either end, or a tab or newline
// becomes "_", and the name then gets "~" and six hex digits. A 32-character name keeps 24
// characters, so with the 7-character suffix it is 31 again.
INSTANTIATE_TEST_SUITE_P(Report, SheetNames,
    testing::Values(SheetNameCase { L"Иванов", L"Иванов" },
        SheetNameCase { L"Гөлнур", L"Гөлнур" },
        SheetNameCase { L"O'Brien", L"O'Brien" },
        SheetNameCase { L"Маша \"Зайка\" Иванова", L"Маша 'Зайка' Иванова" },
        SheetNameCase { L"Маша \"Зайка\"", L"Маша 'Зайка_~672428" },
        SheetNameCase { L"1234567890123456789012345678901", L"1234567890123456789012345678901" },
        SheetNameCase { L"12345678901234567890123456789012", L"123456789012345678901234~E5305F" },
        SheetNameCase { L"Петя/Вася", L"Петя_Вася~94F099" },
        SheetNameCase { L"Петя?Вася", L"Петя_Вася~C66CA9" },
        SheetNameCase { L"a:b\\c*d[e]f", L"a_b_c_d_e_f~363CF0" },
        SheetNameCase { L"'Ира'", L"_Ира_~577978" },
        SheetNameCase { L"Оля\tКоля\n", L"Оля_Коля_~15A25A" }));

TEST(SpreadsheetReport, NamesRefusedAsSheetNamesGiveValidTabsAndFindTheirOwnWorksheet)
{
    // Names SheetName must alter: three that read alike once the refused character becomes "_",
    // two long ones that agree well past 24 characters, two that differ only in a control
    // character, and one in brackets.
    const std::vector<std::wstring> names = { L"Петя/Вася", L"Петя?Вася", L"Петя_Вася",
        L"Ученица с очень длинным именем и фамилией", L"Ученица с очень длинным именем и отчеством",
        L"Оля\x01Коля", L"Оля\x02Коля", L"[Аня]" };
    TempFolder folder;
    const std::string path = folder / "refused.xls";
    for (int round = 0; round < 2; ++round) {
        for (const auto& name : names) {
            SpreadsheetReport report(Wide(path), name);
            report.AddRow(L"Ученик", L"1", L"Number");
            ASSERT_TRUE(report.Save());
        }
    }
    const auto sheets = SheetRows(path);
    ASSERT_EQ(sheets.size(), names.size());
    // Each tab must be a valid name, at most 31 characters and free of refused characters. Two
    // rows in each prove that both rounds found the same worksheet and not a look-alike.
    for (const auto& [sheet, rows] : sheets) {
        EXPECT_LE(sheet.size(), 31u);
        EXPECT_EQ(sheet.find_first_of(L":\\/?*[]\x01\x02"), std::wstring::npos) << ToUtf8(sheet);
        EXPECT_EQ(rows.size(), 2u) << ToUtf8(sheet);
    }
}

TEST(SpreadsheetReport, SavingAgainAddsNoRowTwice)
{
    TempFolder folder;
    const std::string path = folder / "twice.xls";
    SpreadsheetReport report(Wide(path), L"Иванов");
    report.AddRow(L"Пол", L"1", L"Number");
    ASSERT_TRUE(report.Save());
    // Saving again with no new rows must not repeat the saved row. The same holds after a SaveAs
    // to the report's own path.
    ASSERT_TRUE(report.Save());
    report.AddRow(L"Сумка", L"2", L"Number");
    ASSERT_TRUE(report.SaveAs(Wide(path)));
    ASSERT_TRUE(report.Save());
    EXPECT_EQ(SheetRows(path).at(L"Иванов"), (Rows { { L"Пол", L"1" }, { L"Сумка", L"2" } }));
}

TEST(SpreadsheetReport, TwoReportsOnOneFileKeepBothPupilsRows)
{
    TempFolder folder;
    const std::string path = folder / "shared.xls";
    // Both reports are open on the file at once. Each save merges with what is on disk, so the
    // second save keeps the first report's row, and the first report's later save keeps the second
    // worksheet.
    SpreadsheetReport first(Wide(path), L"Иванов");
    SpreadsheetReport second(Wide(path), L"Петрова");
    first.AddRow(L"Пол", L"1", L"Number");
    ASSERT_TRUE(first.Save());
    second.AddRow(L"Очки", L"2", L"Number");
    ASSERT_TRUE(second.Save());
    first.AddRow(L"Сумка", L"3", L"Number");
    ASSERT_TRUE(first.Save());
    const auto sheets = SheetRows(path);
    EXPECT_EQ(sheets.at(L"Иванов"), (Rows { { L"Пол", L"1" }, { L"Сумка", L"3" } }));
    EXPECT_EQ(sheets.at(L"Петрова"), (Rows { { L"Очки", L"2" } }));
}

TEST(SpreadsheetReport, SaveAsWritesTheWholeDocumentAndKeepsTheOwnPath)
{
    TempFolder folder;
    const std::string own = folder / "own.xls";
    const std::string copy = folder / "Копия отчёта.xls";
    {
        SpreadsheetReport earlier(Wide(own), L"Иванов");
        earlier.AddRow(L"Пол", L"1", L"Number");
        ASSERT_TRUE(earlier.Save());
    }
    SpreadsheetReport report(Wide(own), L"Иванов");
    report.AddRow(L"Сумка", L"2", L"Number");
    // SaveAs writes both the earlier saved row and the unsaved one to the copy, but leaves the
    // report's own path and file as they were.
    ASSERT_TRUE(report.SaveAs(Wide(copy)));
    EXPECT_EQ(report.Path(), Wide(own));
    EXPECT_EQ(SheetRows(copy).at(L"Иванов"), (Rows { { L"Пол", L"1" }, { L"Сумка", L"2" } }));
    EXPECT_EQ(SheetRows(own).at(L"Иванов"), (Rows { { L"Пол", L"1" } }));
    // The new row is still unsaved in the own file after SaveAs, so Save then brings that file to
    // the same bytes as the copy.
    ASSERT_TRUE(report.Save());
    EXPECT_EQ(ReadBytes(own), ReadBytes(copy));
}

TEST(SpreadsheetReport, SaveAsToAnImpossiblePathFailsAndLeavesTheReportUsable)
{
    TempFolder folder;
    const std::string own = folder / "own.xls";
    SpreadsheetReport report(Wide(own), L"Иванов");
    report.AddRow(L"Пол", L"1", L"Number");
    // Both fail: a path inside a folder that does not exist, and the folder itself.
    EXPECT_FALSE(report.SaveAs(Wide(folder / "no such folder/copy.xls")));
    EXPECT_FALSE(report.SaveAs(Wide(folder.Path())));
    EXPECT_FALSE(report.LastError().empty());
    report.AddRow(L"Сумка", L"2", L"Number");
    // Rows added before and after the failed copies all reach the own file.
    ASSERT_TRUE(report.Save());
    EXPECT_EQ(SheetRows(own).at(L"Иванов").size(), 2u);
    // Exactly the report and its two dot-files remain, so the failed copies left nothing behind.
    EXPECT_EQ(test::FilesIn(folder.Path()),
        (std::vector<std::string> { ".own.xls.lock", ".own.xls.pending", "own.xls" }));
}

// A kind of damage and the file's bytes; what becomes the test instance's name.
struct DamagedFile {
    const char* what;
    std::string bytes;
};

class DamagedReportFile : public testing::TestWithParam<DamagedFile> { };

TEST_P(DamagedReportFile, IsKeptAsideAndANewReportTakesItsPlace)
{
    TempFolder folder;
    const std::string path = folder / "report.xls";
    test::WriteBytes(path, GetParam().bytes);
    // An earlier set-aside copy already takes number 1, so this one must be numbered 2 and the
    // earlier one left untouched.
    test::WriteBytes(folder / "report.unreadable-1.xls", "an earlier one");

    testing::internal::CaptureStderr();
    SpreadsheetReport report(Wide(path), L"Иванов");
    report.AddRow(L"Пол", L"1500", L"Number");
    // The damaged bytes are still in place after construction and AddRow; only Save replaces them.
    EXPECT_EQ(ReadBytes(path), GetParam().bytes) << "nothing is written before a save";
    ASSERT_TRUE(report.Save());
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadBytes(folder / "report.unreadable-2.xls"), GetParam().bytes);
    EXPECT_EQ(ReadBytes(folder / "report.unreadable-1.xls"), "an earlier one");
    EXPECT_NE(said.find("report.unreadable-2.xls"), std::string::npos) << said;
    EXPECT_EQ(SheetRows(path), (std::map<std::wstring, Rows> { { L"Иванов", { { L"Пол", L"1500" } } } }));
}

std::string Truncated()
{
    TempFolder folder;
    SpreadsheetReport report(Wide(folder / "whole.xls"), L"Иванов");
    report.AddRow(L"Пол", L"1500", L"Number");
    report.Save();
    const std::string whole = ReadBytes(folder / "whole.xls");
    return whole.substr(0, whole.size() * 2 / 3);
}

std::string Garbage()
{
    std::string bytes;
    // The seed is fixed, so every run sees the same 4096 bytes; each byte is bits 16 to 23 of the
    // generator's state.
    unsigned seed = 17;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(seed >> 16));
    }
    return bytes;
}

// A workbook whose last element holds elements nested 200,000 deep: the XML library saves
// a tree by recursing once per level, which such a file once ran off the end of the stack.
std::string DeeplyNested()
{
    // The two loops write 1.4 million bytes of tags between the worksheet's start and its end.
    constexpr int kDepth = 200000;
    std::string bytes = R"(<?xml version="1.0"?><Workbook><Worksheet ss:Name="Иванов">)";
    for (int i = 0; i < kDepth; ++i)
        bytes += "<a>";
    for (int i = 0; i < kDepth; ++i)
        bytes += "</a>";
    return bytes + "</Worksheet></Workbook>";
}

// Tiny worksheets, one more than spreadsheet programs open: each costs the scan memory.
std::string TooManyWorksheets()
{
    std::string bytes = R"(<?xml version="1.0"?><Workbook>)";
    // The loop runs kMaxWorksheets + 1 times, naming the worksheets "0" upward, so the count is
    // one past the limit.
    for (std::size_t i = 0; i <= kMaxWorksheets; ++i)
        bytes += "<Worksheet ss:Name=\"" + std::to_string(i) + "\"><Table/></Worksheet>";
    return bytes + "</Workbook>";
}

INSTANTIATE_TEST_SUITE_P(Report, DamagedReportFile,
    testing::Values(DamagedFile { "truncated", Truncated() },
        DamagedFile { "not XML", "Иванов;Пол;1500\n" },
        DamagedFile { "empty", "" },
        DamagedFile { "wrong root", R"(<?xml version="1.0"?><html><body/></html>)" },
        DamagedFile { "binary garbage", Garbage() },
        DamagedFile { "NUL bytes", std::string(100, '\0') },
        DamagedFile { "bad UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Workbook>\xC3\x28</Workbook>" },
        DamagedFile { "external entity",
            "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
            "<Workbook>&x;</Workbook>" },
        DamagedFile { "entity expansion",
            "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><Workbook>&f;</Workbook>" },
        DamagedFile { "elements nested 200,000 deep", DeeplyNested() },
        DamagedFile { "more worksheets than spreadsheet programs open", TooManyWorksheets() }),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes "_": "bad UTF-8" gives "bad_UTF_8".
        std::string name = info.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A report that only the XML library reads (here saved again in UTF-16) costs it about
// twelve bytes for each of its own: it is read again up to a size, and beyond it is kept aside.
TEST(SpreadsheetReport, OnlyAReportOfBoundedSizeIsReadAgainByTheXmlLibrary)
{
    for (const bool over : { false, true }) {
        SCOPED_TRACE(over ? "over the size" : "within the size");
        TempFolder folder;
        const std::string path = folder / "report.xls";
        {
            SpreadsheetReport report(Wide(path), L"Иванов");
            report.AddRow(L"Пол", L"1500", L"Number");
            ASSERT_TRUE(report.Save());
        }
        // Spaces before the root's end tag bring the file to just within or just over the size.
        std::string text = ReadBytes(path);
        const std::size_t characters = FromUtf8(text).size() + 1;  // "UTF-16" for "UTF-8"
        // The UTF-16 file takes two bytes per character plus two more. With a limit of 1000 and
        // 400 characters, pad is 99 within the limit (1000 bytes) and 100 over it (1002 bytes).
        const std::size_t pad = (kMaxNormalisedBytes - 2) / 2 - characters + (over ? 1 : 0);
        text.insert(text.rfind("</Workbook>"), std::string(pad, ' '));
        const std::string utf16 = test::SavedAsUtf16(text);
        ASSERT_EQ(utf16.size(), kMaxNormalisedBytes + (over ? 2 : 0));
        test::WriteBytes(path, utf16);

        testing::internal::CaptureStderr();
        SpreadsheetReport report(Wide(path), L"Петрова");
        report.AddRow(L"Пол", L"900", L"Number");
        ASSERT_TRUE(report.Save());
        const std::string said = testing::internal::GetCapturedStderr();
        const auto sheets = SheetRows(path);
        // Over the limit, the old file is set aside as unreadable-1 and its worksheet is not
        // carried over. Within it, the old worksheet stays beside the new one.
        EXPECT_EQ(sheets.count(L"Иванов"), over ? 0u : 1u);
        EXPECT_EQ(sheets.count(L"Петрова"), 1u);
        EXPECT_EQ(std::filesystem::exists(folder / "report.unreadable-1.xls"), over);
        EXPECT_EQ(said.find("too large for the XML library") != std::string::npos, over) << said;
    }
}

}  // namespace
}  // namespace pestrol
