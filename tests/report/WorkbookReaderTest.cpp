/*
 * Tests the two workbook readers on text built here. ReadWorkbook returns every worksheet with its
 * rows and its attempts. ReadWorkbookAttempts hands the same worksheets to a WorkbookAttempts
 * receiver: BeginSheet, then Attempt once per attempt, then EndSheet with the row count and
 * whether a table was found. Rows and attempts are turned into short strings, so each expected
 * result fits on one line. The cases cover how rows group into attempts, where cells land, how
 * text is decoded, that both readings agree, how many attributes a streamed attempt keeps, and
 * which texts are refused.
 */
#include "report/AttemptLabels.h"
#include "report/ReportTestSupport.h"
#include "report/ReportText.h"
#include "report/SpreadsheetReport.h"
#include "report/WorkbookReader.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

namespace pestrol {
namespace {

// A row as "label|value|type", an empty row as "-".
std::string Shown(const std::optional<ReportRow>& row)
{
    // A row with no Data in either cell is absent and shows as "-". Missing parts of a present row
    // show as empty fields, as in "only||".
    return row ? ToUtf8(row->label + L"|" + row->value + L"|" + row->type) : "-";
}

// An attempt as its first row's index and a letter per row: S start, a attribute, C count,
// T total, and "." when its empty row closed it.
std::string Shown(const WorkbookAttempt& attempt)
{
    std::string out = std::to_string(attempt.firstRow) + ":";
    out += attempt.start ? "S" : "";
    out += std::string(attempt.attributes.size(), 'a');
    out += attempt.count ? "C" : "";
    out += attempt.total ? "T" : "";
    return out + (attempt.ended ? "." : "");
}

// Label and value are inserted unescaped so that a case can pass character references. The label
// cell is always typed String.
std::string Row(std::wstring_view label, std::string_view value, std::string_view type = "String")
{
    return "<Row><Cell><Data ss:Type=\"String\">" + ToUtf8(label) + "</Data></Cell><Cell><Data ss:Type=\""
        + std::string(type) + "\">" + std::string(value) + "</Data></Cell></Row>";
}

// Start, count and total rows use the labels the reader recognises. Any other label, as in
// kAttribute, makes an attribute row.
const std::string kStart = Row(kStartLabel, "09-December-2008 14:05");
const std::string kCount = Row(kCountLabel, "1", "Number");
const std::string kTotal = Row(kTotalLabel, "42", "Number");
const std::string kAttribute = Row(L"Пол", "2", "Number");
const std::string kEmpty = "<Row/>";

// Wraps the given worksheets in a root with the default and ss namespaces, as spreadsheet programs
// write them.
std::string Workbook(const std::string& worksheets)
{
    return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
        + worksheets + "</Workbook>";
}

struct SheetCase {
    const char* what;
    std::string worksheet;  // the element's content
    std::vector<std::string> rows;
    std::vector<std::string> attempts;
};

// Lets gtest print a failing parameter as its description instead of its bytes.
void PrintTo(const SheetCase& sheet, std::ostream* out)
{
    *out << sheet.what;
}

class WorkbookReaderSheets : public testing::TestWithParam<SheetCase> { };

// As the cases show, a gap left by a row's ss:Index, however long, reads as one empty row. A cell
// placed past the second column is dropped.
TEST_P(WorkbookReaderSheets, RowsAndAttemptsAsTheWorksheetHoldsThem)
{
    const SheetCase& sheet = GetParam();
    std::string error;
    const auto sheets = ReadWorkbook(Workbook("<Worksheet ss:Name=\"Иванов\">" + sheet.worksheet + "</Worksheet>"), error);
    ASSERT_TRUE(sheets) << error;
    ASSERT_EQ(sheets->size(), 1u);
    EXPECT_EQ(sheets->front().name, L"Иванов");
    std::vector<std::string> rows, attempts;
    for (const auto& row : sheets->front().rows)
        rows.push_back(Shown(row));
    for (const auto& attempt : sheets->front().attempts)
        attempts.push_back(Shown(attempt));
    EXPECT_EQ(rows, sheet.rows) << sheet.what;
    // hasTable is expected exactly when the worksheet text mentions Table, which holds for every
    // case below.
    EXPECT_EQ(sheets->front().hasTable, sheet.worksheet.find("Table") != std::string::npos) << sheet.what;
    EXPECT_EQ(attempts, sheet.attempts) << sheet.what;
}

// What a reading one attempt at a time hands over, as text.
class AttemptsSeen : public WorkbookAttempts {
public:
    void BeginSheet(std::wstring name) override { seen.push_back("sheet " + ToUtf8(name)); }
    void Attempt(WorkbookAttempt&& attempt) override
    {
        // The count of attributes left out is shown as "+N" only when it is nonzero.
        seen.push_back(Shown(attempt) + (attempt.attributesLeftOut ? "+" + std::to_string(attempt.attributesLeftOut) : ""));
    }
    void EndSheet(std::size_t rows, bool hasTable) override
    {
        seen.push_back("end " + std::to_string(rows) + (hasTable ? " table" : ""));
    }
    std::vector<std::string> seen;
};

TEST_P(WorkbookReaderSheets, AttemptsOneAtATimeAsReadWhole)
{
    const SheetCase& sheet = GetParam();
    const std::string text = Workbook("<Worksheet ss:Name=\"Иванов\">" + sheet.worksheet + "</Worksheet>");
    std::string error;
    AttemptsSeen streamed;
    ASSERT_TRUE(ReadWorkbookAttempts(text, error, streamed)) << error;
    const auto sheets = ReadWorkbook(text, error);
    ASSERT_TRUE(sheets) << error;
    std::vector<std::string> whole { "sheet Иванов" };
    for (const auto& attempt : sheets->front().attempts)
        whole.push_back(Shown(attempt));
    whole.push_back("end " + std::to_string(sheets->front().rows.size()) + (sheets->front().hasTable ? " table" : ""));
    // The streamed calls must match the whole reading. No case here reaches
    // kMostAttemptAttributes, so no "+N" is expected.
    EXPECT_EQ(streamed.seen, whole) << sheet.what;
}

const std::string kStartShown = Shown(ReportRow { kStartLabel, L"09-December-2008 14:05", L"String" });
const std::string kCountShown = Shown(ReportRow { kCountLabel, L"1", L"Number" });
const std::string kTotalShown = Shown(ReportRow { kTotalLabel, L"42", L"Number" });
const std::string kAttributeShown = "Пол|2|Number";

// In case 0, rows 0 to 4 are a start, an attribute, a count, a total and an empty row that closes
// the attempt: "0:SaCT.". Rows 5 and 6 open an attempt that the table ends unclosed: "5:Sa". The
// other cases show that a start always begins a new attempt, and so does an attribute or a second
// count after a total or count. An attribute with no start before it begins an attempt too. An
// empty row that follows another empty row begins nothing.
INSTANTIATE_TEST_SUITE_P(Report, WorkbookReaderSheets,
    testing::Values(
        SheetCase { "two attempts as the program writes them, the second cut short",
            "<Table>" + kStart + kAttribute + kCount + kTotal + kEmpty + kStart + kAttribute + "</Table>",
            { kStartShown, kAttributeShown, kCountShown, kTotalShown, "-", kStartShown, kAttributeShown },
            { "0:SaCT.", "5:Sa" } },
        SheetCase { "cells placed with ss:Index and ss:MergeAcross",
            "<Table><Row><Cell ss:Index=\"2\"><Data ss:Type=\"Number\">5</Data></Cell></Row>"
            "<Row><Cell><Data ss:Type=\"String\">a</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"String\">c</Data></Cell></Row>"
            "<Row><Cell ss:MergeAcross=\"1\"><Data ss:Type=\"String\">m</Data></Cell><Cell><Data ss:Type=\"String\">c</Data></Cell></Row>"
            "<Row><Cell ss:Index=\"x\"><Data ss:Type=\"String\">b</Data></Cell><Cell ss:Index=\"1\"><Data ss:Type=\"Number\">7</Data></Cell></Row>"
            "</Table>",
            { "|5|Number", "a||", "m||", "b|7|Number" }, { "0:aaaa" } },
        SheetCase { "missing cells and data",
            "<Table><Row><Cell/><Cell><Data ss:Type=\"String\">v</Data></Cell></Row>"
            "<Row><Cell ss:StyleID=\"s21\"/></Row>"
            "<Row><Cell><Data ss:Type=\"String\">only</Data></Cell></Row>"
            "<Row><Cell><Data ss:Type=\"String\"/></Cell><Cell><Data ss:Type=\"Number\"></Data></Cell></Row></Table>",
            { "|v|String", "-", "only||", "||Number" }, { "0:a.", "2:aa" } },
        SheetCase { "rows skipped with ss:Index end the attempt above them",
            "<Table>" + kStart + kCount + kTotal + "<Row ss:Index=\"9\"/>" + kStart
                + "<Row ss:Index=\"20\"><Cell><Data ss:Type=\"String\">x</Data></Cell></Row></Table>",
            { kStartShown, kCountShown, kTotalShown, "-", "-", kStartShown, "-", "x||" },
            { "0:SCT.", "5:S.", "7:a" } },
        SheetCase { "rows missing: no attributes, no total, no start",
            "<Table>" + kStart + kCount + kEmpty + kAttribute + kCount + kTotal + kEmpty + kEmpty + "</Table>",
            { kStartShown, kCountShown, "-", kAttributeShown, kCountShown, kTotalShown, "-", "-" },
            { "0:SC.", "3:aCT." } },
        SheetCase { "rows added by hand below the total and a second count",
            "<Table>" + kStart + kCount + kTotal + kAttribute + kEmpty + kStart + kCount + kCount + "</Table>",
            { kStartShown, kCountShown, kTotalShown, kAttributeShown, "-", kStartShown, kCountShown, kCountShown },
            { "0:SCT", "3:a.", "5:SC", "7:C" } },
        SheetCase { "attempts cut short by the next start",
            "<Table>" + kStart + kAttribute + kStart + kStart + kAttribute + kCount + kTotal + kEmpty + "</Table>",
            { kStartShown, kAttributeShown, kStartShown, kStartShown, kAttributeShown, kCountShown, kTotalShown, "-" },
            { "0:Sa", "2:S", "3:SaCT." } },
        SheetCase { "text as a parser gives it",
            "<Table><Row><Cell><Data ss:Type=\"String\"><B>bold</B> &amp; <![CDATA[<x>&amp;]]>&#x41;</Data></Cell>"
            "<Cell><Data ss:Type='Str\ting'>a\r\nb\rc&#xD;</Data></Cell></Row></Table>",
            { "bold & <x>&amp;A|a\nb\nc\r|Str ing" }, { "0:a" } },
        SheetCase { "rows as the writer writes them, with references, among others",
            "<Table>" + kStart + "<Row><Cell><Data ss:Type=\"String\">a &amp; b &#x441;</Data></Cell><Cell>"
            "<Data ss:Type=\"Str&#x9;ing\">1&#xD;2&lt;</Data></Cell></Row>"
            "<Row><Cell><Data ss:Type=\"String\">c</Data></Cell><Cell><Data ss:Type=\"String\"></Data></Cell></Row>"
            "<Row ss:Index=\"5\"><Cell><Data ss:Type=\"String\">d</Data></Cell></Row>"
            + kEmpty + "<Row><Cell><Data ss:Type=\"String\">e</Data></Cell><Cell><Data ss:Type=\"String\">f<B>g</B>"
            "</Data></Cell></Row></Table>",
            { kStartShown, "a & b с|1\r2<|Str\ting", "c||String", "-", "d||", "-", "e|fg|String" },
            { "0:Saa.", "4:a.", "6:a" } },
        SheetCase { "only the first table's rows",
            "<Names><Row><Cell><Data ss:Type=\"String\">not a row</Data></Cell></Row></Names>"
            "<ss:Table><!-- a comment --><?pi x?>" + kAttribute + "</ss:Table><Table>" + kAttribute + "</Table>",
            { kAttributeShown }, { "0:a" } },
        SheetCase { "no table", "<WorksheetOptions/>", {}, {} },
        SheetCase { "an empty table", "<Table/>", {}, {} },
        SheetCase { "empty rows only", "<Table><Row></Row><Row/></Table>", { "-", "-" }, {} }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A hostile file's attempt with a million rows is not held whole when read one attempt at a
// time; the whole reading, for one worksheet's printout, keeps them.
TEST(WorkbookReader, AttemptsReadOneAtATimeKeepTheirFirstAttributeRows)
{
    // One start, kMostAttemptAttributes + 44 attributes, a count, a total, an empty row and a
    // second start: kMostAttemptAttributes + 49 rows in all, with the last start at index count -
    // 1.
    std::string rows = kStart;
    for (std::size_t i = 0; i < kMostAttemptAttributes + 44; ++i)
        rows += kAttribute;
    const std::string text = Workbook("<Worksheet ss:Name=\"a\"><Table>" + rows + kCount + kTotal + kEmpty + kStart
        + "</Table></Worksheet><Worksheet ss:Name=\"b\"/>");
    std::string error;
    AttemptsSeen streamed;
    ASSERT_TRUE(ReadWorkbookAttempts(text, error, streamed)) << error;
    // Streamed, the attempt keeps its first kMostAttemptAttributes attributes and reports 44 left
    // out. The self-closed worksheet b still gets its begin and end, with no table.
    const std::string kept = "0:S" + std::string(kMostAttemptAttributes, 'a') + "CT.+44";
    const std::size_t count = kMostAttemptAttributes + 44 + 5;
    EXPECT_EQ(streamed.seen, (std::vector<std::string> { "sheet a", kept, std::to_string(count - 1) + ":S",
                                 "end " + std::to_string(count) + " table", "sheet b", "end 0" }));
    const auto sheets = ReadWorkbook(text, error);
    ASSERT_TRUE(sheets) << error;
    // The whole reading keeps every attribute of the same attempt.
    EXPECT_EQ(sheets->front().attempts.front().attributes.size(), kMostAttemptAttributes + 44);
}

TEST(WorkbookReader, WorksheetsInDocumentOrderWithTheirNames)
{
    std::string error;
    // Worksheets come back in document order. A repeated name gives a second worksheet, not a
    // merge, and references in a name are decoded.
    const auto sheets = ReadWorkbook(Workbook("<Worksheet ss:Name=\"b &amp; &#x441;\"/>"
                                              "<Worksheet ss:Name=\"a\"><Table>" + kEmpty + "</Table></Worksheet>"
                                              "<Worksheet ss:Name=\"a\"></Worksheet>"),
        error);
    ASSERT_TRUE(sheets) << error;
    ASSERT_EQ(sheets->size(), 3u);
    EXPECT_EQ((*sheets)[0].name, L"b & с");
    EXPECT_EQ((*sheets)[1].name, L"a");
    EXPECT_EQ((*sheets)[1].rows.size(), 1u);
    EXPECT_EQ((*sheets)[2].name, L"a");
    EXPECT_TRUE((*sheets)[2].rows.empty());
}

// What our own writer puts in, the reader gives back, as the report's text rules leave it.
TEST(WorkbookReader, ReadsBackWhatTheReportWrote)
{
    test::TempFolder folder;
    const std::vector<std::optional<ReportRow>> rows {
        ReportRow { kStartLabel, L"09-December-2008 14:05", L"String" },
        ReportRow { L"a & b < c > d \"e\" 'f'", L"\t\n\r x", L"String" },
        ReportRow { L"]]> 😀 \x01 \xFFFE", L"-1", L"Number" },
        ReportRow { L"", L"", L"String" },
        std::nullopt,
    };
    {
        SpreadsheetReport report(FromUtf8(folder / "r.xls"), L"Петров");
        for (const auto& row : rows) {
            if (row)
                report.AddRow(row->label, row->value, row->type);
            else
                report.AddEmptyRow();
        }
        ASSERT_TRUE(report.Save());
    }
    std::string error;
    const auto sheets = ReadWorkbook(test::ReadBytes(folder / "r.xls"), error);
    ASSERT_TRUE(sheets) << error;
    ASSERT_EQ(sheets->size(), 1u);
    EXPECT_EQ(sheets->front().name, L"Петров");
    ASSERT_EQ(sheets->front().rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::optional<ReportRow> expected = rows[i];
        if (expected)
            expected = ReportRow { ReportText(expected->label), ReportText(expected->value), expected->type };
        EXPECT_EQ(sheets->front().rows[i], expected) << i;
    }
    ASSERT_EQ(sheets->front().attempts.size(), 1u);
    // The start row, the next three rows as attributes, and the empty row closing them make one
    // attempt.
    EXPECT_EQ(Shown(sheets->front().attempts[0]), "0:Saaa.");
}

class WorkbookReaderRefuses : public testing::TestWithParam<std::string> { };

TEST_P(WorkbookReaderRefuses, TextThatIsNoWorkbookWithAReason)
{
    std::string error;
    EXPECT_FALSE(ReadWorkbook(GetParam(), error));
    EXPECT_FALSE(error.empty());
    error.clear();
    AttemptsSeen streamed;
    EXPECT_FALSE(ReadWorkbookAttempts(GetParam(), error, streamed));
    EXPECT_FALSE(error.empty());
    // No callback is made at all, not even BeginSheet for the unterminated workbook whose
    // worksheet opens before the text breaks off.
    EXPECT_TRUE(streamed.seen.empty());
}

// The refused texts: empty text, a wrong root, an unterminated workbook, a document type that
// declares an entity, bad UTF-8, and UTF-16 with a byte order mark. The last needs its length of
// 24 given because it holds NUL bytes.
INSTANTIATE_TEST_SUITE_P(Report, WorkbookReaderRefuses,
    testing::Values("", "<html/>", "<Workbook><Worksheet ss:Name=\"a\"><Table>",
        "<!DOCTYPE Workbook [<!ENTITY a \"b\">]><Workbook>&a;</Workbook>", "<Workbook>\xC3\x28</Workbook>",
        std::string("\xFF\xFE<\0W\0o\0r\0k\0b\0o\0o\0k\0/\0>\0", 24)),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace pestrol
