#pragma once

#include "report/ReportRow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// The workbook: the report file's text, SpreadsheetML as the first reports were written by
// the XML library's serializer. What keeps every report readable and every byte in place:
//
// 1. A report's text is UTF-8 XML whose root is Workbook, without a document type
//    declaration, nested at most kMaxReportDepth deep, with at most kMaxWorksheets
//    worksheets. A file that is not is read and written out again by the XML library
//    (WorkbookNormaliser.h) when it is small enough, or else, or when that fails too, kept
//    aside as damaged and replaced by a new report (Workbook.h); it is never edited in place.
// 2. Rows go below the last row of the first table of the first worksheet of their name, as
//    text inserted there; every other byte of the file is copied through unchanged.
// 3. A row's text is byte for byte what the serializer writes: the label a String cell, the
//    value a cell of its type, both through ReportText; an empty row is "<Row/>".
// 4. A worksheet is found by its ss:Name unescaped; a name that has none gets a new worksheet
//    with the two columns after the last one.
// 5. What the scan takes, the reader (WorkbookReader.h) reads: every row of a worksheet's
//    first table, its first two columns as label and value.

// Rows bound for one worksheet; no row stands for an empty row.
struct SheetAddition {
    std::string sheetName;  // UTF-8, as the worksheet's ss:Name holds it
    std::vector<std::optional<ReportRow>> rows;
};

// A report file's text, scanned once in a single pass: it checks that the text is a
// well-formed workbook in UTF-8 and notes where every worksheet and its table begin and
// end. Rows are then added by inserting their text at those places while everything else is
// copied through unchanged, so the time is that of a copy and the rest of the file keeps
// its bytes. The text must outlive the object.
class WorkbookText {
public:
    // Nullopt, with the reason, when the text is not taken: not UTF-8, not well-formed, a
    // document type declaration, or a root other than Workbook.
    static std::optional<WorkbookText> Scan(std::string_view text, std::string& error);

    // The worksheets' names, unescaped, in document order.
    std::vector<std::string> SheetNames() const;
    bool HasSheet(const std::string& name) const;

    // The text with the rows below the last rows of the first worksheet of each name; a
    // name that has no worksheet gets a new one with the two columns, after the last.
    std::string WithRows(const std::vector<SheetAddition>& additions) const;

    // The named worksheet's element, or an empty view.
    std::string_view SheetText(const std::string& name) const;
    // The element of the worksheet at this place in SheetNames.
    std::string_view SheetText(std::size_t index) const;

private:
    struct Sheet {
        std::string name;
        std::size_t open = 0;  // its "<"
        std::size_t startEnd = 0;  // past the ">" of its start tag
        std::size_t end = 0;  // past the ">" of its end tag
        std::size_t close = 0;  // the "<" of its end tag
        bool selfClosed = false;
        bool hasTable = false;
        std::size_t tableStartEnd = 0;
        std::size_t tableClose = 0;  // the "<" of "</Table>"
        bool tableSelfClosed = false;
    };
    class Scanner;

    const Sheet* Find(const std::string& name) const;

    std::string_view m_text;
    std::vector<Sheet> m_sheets;
    std::size_t m_workbookStartEnd = 0;
    std::size_t m_workbookClose = 0;
    bool m_workbookSelfClosed = false;
};

// The text a row takes in the file, as the XML serializer writes it.
std::string RowText(const std::optional<ReportRow>& row);

// A row that stands in the text at `at` exactly as RowText writes a row (not an empty one):
// its three texts as they stand there, still escaped, and where it ends. Nearly every row of
// a report is one; the scan and the reader take them without walking their six tags, and
// anything else (nullopt) the usual way.
struct WrittenRow {
    std::string_view label;
    std::string_view type;
    std::string_view value;
    std::size_t end = 0;  // past its "</Row>"
};
std::optional<WrittenRow> WrittenRowAt(std::string_view text, std::size_t at);

// The start tag of a worksheet and its table with the two columns, without their end tags.
std::string NewSheetOpening(const std::string& sheetName);

}  // namespace pestrol
