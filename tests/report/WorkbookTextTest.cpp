/*
 * Checks WorkbookText, which scans the text of an XML spreadsheet workbook and merges report rows
 * into its named worksheets. The first test builds a base file with SpreadsheetReport, merges rows
 * with WithRows, and compares the bytes with the same rows put into the DOM and written out by the
 * XML library. A parameterised suite gives Scan malformed texts and expects no workbook and a
 * non-empty error. Other tests check the nesting-depth and worksheet-count limits, and where rows
 * land in each shape a worksheet can take.
 */
#include "report/ReportTestSupport.h"
#include "report/ReportText.h"
#include "report/XmlLibrary.h"
#include "report/SpreadsheetReport.h"
#include "report/WorkbookText.h"
#include "report/XmlText.h"

#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>

namespace pestrol {
namespace {

using namespace xercesc;

// The rows as the XML library itself would build them and write them out.
std::string AsTheLibraryWritesThem(const std::string& base, const std::string& sheetName,
    const std::vector<std::optional<ReportRow>>& rows)
{
    // Declared first so the library stays initialised until the document below has been released
    // and serialized. Locals are destroyed in reverse order, so the document goes before the
    // library.
    const test::XmlLibrary library;
    const test::XmlDocument document = test::ParsedByTheLibrary(base);
    // The rows always go into the first Table in the document, and sheetName plays no part in
    // choosing it. The result matches WithRows only when the base has one worksheet.
    DOMElement* table = static_cast<DOMElement*>(document->getElementsByTagName(u"Table")->item(0));
    for (const auto& row : rows) {
        // An empty optional still gets its own empty Row element. WithRows writes `<Row/>` for it
        // too, as the worksheet-shape test shows.
        DOMElement* element = document->createElement(u"Row");
        table->appendChild(element);
        if (!row)
            continue;
        // Each row becomes two cells: the label always typed String, then the value with the row's
        // own type. For example, { "Пол", "1500", "Number" } gives a String cell "Пол" followed by
        // a Number cell "1500".
        for (const auto& [type, text] : { std::pair(std::wstring(L"String"), row->label), std::pair(row->type, row->value) }) {
            DOMElement* cell = document->createElement(u"Cell");
            DOMElement* data = document->createElement(u"Data");
            element->appendChild(cell);
            cell->appendChild(data);
            // Type and text reach the DOM unescaped as UTF-16, so the library's serializer does
            // every bit of escaping that the expected bytes hold.
            data->setAttribute(u"ss:Type", test::ToXml(ReportText(type)).c_str());
            data->appendChild(document->createTextNode(test::ToXml(ReportText(text)).c_str()));
        }
    }
    (void)sheetName;
    // The serializer runs with its default settings, so its choices of declaration and escaping
    // become the bytes the text merge must reproduce.
    return test::SerializedByTheLibrary(*document);
}

// Texts the library escapes in its own way: the text merge must write the same bytes.
TEST(WorkbookText, RowsAreWrittenByteForByteAsTheLibraryWritesThem)
{
    test::TempFolder folder;
    // The sheet name is Cyrillic, so the merge has to match a UTF-8 name against the key given to
    // WithRows.
    SpreadsheetReport report(FromUtf8(folder / "base.xls"), L"Иванов");
    ASSERT_TRUE(report.Save());
    const std::string base = test::ReadBytes(folder / "base.xls");
    // The rows cover Cyrillic text, a gap row, markup characters, tab/newline/carriage-return
    // whitespace, the CDATA terminator, a character outside the Basic Multilingual Plane that
    // needs a surrogate pair in ToXml, a control character, a noncharacter, and empty label and
    // value.
    const std::vector<std::optional<ReportRow>> rows {
        ReportRow { L"Пол", L"1500", L"Number" },
        std::nullopt,
        ReportRow { L"a & b < c > d \"e\" 'f'", L"\t\n\r x", L"String" },
        ReportRow { L"]]> 😀 \x01 \xFFFE", L"-1", L"Number" },
        ReportRow { L"", L"", L"String" },
    };
    std::string error;
    // On failure Scan returns nothing and explains why in error, which the assertion prints.
    const auto workbook = WorkbookText::Scan(base, error);
    ASSERT_TRUE(workbook) << error;
    // WithRows takes pairs of a UTF-8 sheet name and that sheet's rows, and returns the whole
    // merged text.
    EXPECT_EQ(workbook->WithRows({ { "Иванов", rows } }), AsTheLibraryWritesThem(base, "Иванов", rows));
}

// One malformed input. `what` names the case in the failure message, because the generated test
// names carry only the index.
struct Unscannable {
    const char* what;
    std::string text;
};

class WorkbookTextRefuses : public testing::TestWithParam<Unscannable> { };

// Each case must be refused, and the refusal must leave a non-empty explanation behind.
TEST_P(WorkbookTextRefuses, TextThatIsNoWellFormedWorkbook)
{
    std::string error;
    EXPECT_FALSE(WorkbookText::Scan(GetParam().text, error)) << GetParam().what;
    EXPECT_FALSE(error.empty());
}

// The NUL case gives its length (22) explicitly, because the literal's embedded zero would
// otherwise end the string. The last three cases have exactly the shape the writer produces for a
// row, but hold a bad reference in the label, the value or the type attribute. A row in writer
// form is therefore still checked and not skipped over as known text.
INSTANTIATE_TEST_SUITE_P(Report, WorkbookTextRefuses,
    testing::Values(Unscannable { "empty", "" },
        Unscannable { "cut", "<Workbook><Worksheet ss:Name=\"a\"><Table>" },
        Unscannable { "crossed", "<Workbook><Worksheet></Table></Worksheet></Workbook>" },
        Unscannable { "other root", "<html/>" },
        Unscannable { "two roots", "<Workbook/><Workbook/>" },
        Unscannable { "text outside", "<Workbook/>x" },
        Unscannable { "bad reference", "<Workbook>&x;</Workbook>" },
        Unscannable { "NUL", std::string("<Workbook>\0</Workbook>", 22) },
        Unscannable { "bad UTF-8", "<Workbook>\xC3\x28</Workbook>" },
        Unscannable { "doctype", "<!DOCTYPE Workbook><Workbook/>" },
        Unscannable { "unquoted", "<Workbook a=b/>" },
        Unscannable { "a row as written with a bad reference",
            "<Workbook><Worksheet><Table><Row><Cell><Data ss:Type=\"String\">a &x; b</Data></Cell><Cell>"
            "<Data ss:Type=\"String\">v</Data></Cell></Row></Table></Worksheet></Workbook>" },
        Unscannable { "a row as written with a bad reference in its value",
            "<Workbook><Row><Cell><Data ss:Type=\"String\">a</Data></Cell><Cell>"
            "<Data ss:Type=\"Number\">&#0;</Data></Cell></Row></Workbook>" },
        Unscannable { "a row as written in a bad reference's type",
            "<Workbook><Row><Cell><Data ss:Type=\"String\">a</Data></Cell><Cell>"
            "<Data ss:Type=\"&x;\">v</Data></Cell></Row></Workbook>" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A row as the writer writes it, inside `depth` elements below the root.
std::string WrittenRowNested(int depth)
{
    // Builds depth nested `<a>` openings and closings around one row.
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return "<Workbook>" + open + "<Row><Cell><Data ss:Type=\"String\">a</Data></Cell><Cell><Data ss:Type=\"String\">v"
        "</Data></Cell></Row>" + close + "</Workbook>";
}

// Rows as written are taken whole, but only as deep as their tags one by one would be.
TEST(WorkbookText, RowsAsWrittenNestAsDeepAsAnyElement)
{
    std::string error;
    // The Workbook element, `depth` `<a>` levels, and Row, Cell and Data make depth + 4 levels.
    // With kMaxReportDepth - 4 that is exactly the limit, and one more `<a>` goes one level past
    // it.
    EXPECT_TRUE(WorkbookText::Scan(WrittenRowNested(kMaxReportDepth - 4), error)) << error;
    EXPECT_FALSE(WorkbookText::Scan(WrittenRowNested(kMaxReportDepth - 3), error));
    EXPECT_NE(error.find("too deep"), std::string::npos) << error;
}

TEST(WorkbookText, AsManyWorksheetsAsSpreadsheetProgramsOpenAndNoMore)
{
    std::string text = "<Workbook>";
    // Each worksheet gets a distinct numeric name, so the count reaches kMaxWorksheets exactly.
    // The second Scan adds one worksheet more and must be refused.
    for (std::size_t i = 0; i < kMaxWorksheets; ++i)
        text += "<Worksheet ss:Name=\"" + std::to_string(i) + "\"><Table/></Worksheet>";
    std::string error;
    EXPECT_TRUE(WorkbookText::Scan(text + "</Workbook>", error)) << error;
    EXPECT_FALSE(WorkbookText::Scan(text + "<Worksheet ss:Name=\"one more\"/></Workbook>", error));
    EXPECT_NE(error.find("more worksheets than spreadsheet programs open"), std::string::npos) << error;
}

// Worksheets in the shapes other programs leave them: rows go below the last row.
TEST(WorkbookText, RowsGoToEveryShapeOfWorksheet)
{
    // The worksheet shapes are: self-closed, empty with a space before `>` in the end tag, a
    // self-closed Table, and a Table with an attribute and an existing row. A comment stands
    // before the Workbook end tag.
    const std::string text = "<?xml version=\"1.0\"?><Workbook>"
        "<Worksheet ss:Name=\"A\"/>"
        "<Worksheet ss:Name=\"B\"></Worksheet >"
        "<Worksheet ss:Name=\"C\"><Table/></Worksheet>"
        "<Worksheet ss:Name=\"D &amp; E\"><Table ss:X=\"1\"><Row/></Table ></Worksheet>"
        "<!-- a comment --></Workbook>";
    std::string error;
    const auto workbook = WorkbookText::Scan(text, error);
    ASSERT_TRUE(workbook) << error;
    // Names come back with their entity references decoded, so `D &amp; E` is listed as `D & E`.
    EXPECT_EQ(workbook->SheetNames(), (std::vector<std::string> { "A", "B", "C", "D & E" }));
    const std::vector<std::optional<ReportRow>> one { std::nullopt };
    // Self-closed elements are opened up, existing rows are kept with new rows placed after the
    // last one, and the original end-tag spacing survives. F is not in the workbook, so it is
    // appended as a new worksheet after the comment, just before `</Workbook>`.
    EXPECT_EQ(workbook->WithRows({ { "A", one }, { "B", one }, { "C", one }, { "D & E", one }, { "F", one } }),
        "<?xml version=\"1.0\"?><Workbook>"
        "<Worksheet ss:Name=\"A\"><Table><Row/></Table></Worksheet>"
        "<Worksheet ss:Name=\"B\"><Table><Row/></Table></Worksheet >"
        "<Worksheet ss:Name=\"C\"><Table><Row/></Table></Worksheet>"
        "<Worksheet ss:Name=\"D &amp; E\"><Table ss:X=\"1\"><Row/><Row/></Table ></Worksheet>"
        "<!-- a comment -->" + NewSheetOpening("F") + "<Row/></Table></Worksheet></Workbook>");
}

}  // namespace
}  // namespace pestrol
