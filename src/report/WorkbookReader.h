#pragma once

#include "report/ReportRow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// One attempt as a worksheet holds it: a start row, the attribute rows, the count row, the
// total row and an empty row. Attempts cut short (a run that ended mid-attempt, a hand edit)
// are attempts too.
struct WorkbookAttempt {
    std::size_t firstRow = 0;  // index in WorkbookSheet::rows of its first row
    std::optional<ReportRow> start;  // the start row, when it has one
    std::vector<ReportRow> attributes;  // rows between start and count, in order
    std::optional<ReportRow> count;  // the count of extra instruction calls
    std::optional<ReportRow> total;  // the attempt's whole time
    bool ended = false;  // closed by its empty row
    // Attribute rows beyond kMostAttemptAttributes, counted, not kept (ReadWorkbookAttempts).
    std::size_t attributesLeftOut = 0;
};

struct WorkbookSheet {
    std::wstring name;
    // Every row of the worksheet's first table: its first two columns as label and value
    // (ss:Index and ss:MergeAcross honoured), the value's ss:Type as type; nullopt for a row
    // with no data in those columns. Rows a table skips with ss:Index count as one empty row.
    std::vector<std::optional<ReportRow>> rows;
    std::vector<WorkbookAttempt> attempts;  // GroupAttempts(rows)
    bool hasTable = false;  // false for a worksheet without a table, as other programs leave one
};

// Every worksheet in document order (invariant 5 in WorkbookText.h), or nullopt with the reason (not a workbook, not
// UTF-8, not well-formed, a DTD...). Never throws on any input.
std::optional<std::vector<WorkbookSheet>> ReadWorkbook(std::string_view text, std::string& error);

// What a reading of the worksheets one attempt at a time hands over: a worksheet's name,
// then its attempts in order, each as soon as a later row shows it is over, then the number
// of rows its table has (WorkbookSheet::rows) and whether it has one. The caller keeps what
// it needs of each attempt, never a whole worksheet's rows.
class WorkbookAttempts {
public:
    virtual ~WorkbookAttempts() = default;
    virtual void BeginSheet(std::wstring name) = 0;
    virtual void Attempt(WorkbookAttempt&& attempt) = 0;
    virtual void EndSheet(std::size_t rows, bool hasTable) = 0;
};

// An attempt has seventeen attribute rows; a hand or a hostile file may put millions there.
constexpr std::size_t kMostAttemptAttributes = 256;

// The worksheets as ReadWorkbook reads them, handed to `out` one attempt at a time, each with
// at most kMostAttemptAttributes attribute rows; false, with the reason, where ReadWorkbook
// gives nullopt. Never throws on any input.
bool ReadWorkbookAttempts(std::string_view text, std::string& error, WorkbookAttempts& out);

// The rows of one worksheet's element, as WorkbookText::SheetText gives it from a text the
// scan took; nullopt when it has no table.
std::optional<std::vector<std::optional<ReportRow>>> ReadWorksheetRows(std::string_view worksheet);

// A new attempt begins at each start row; rows before the first start row form an attempt
// without a start. An empty row ends the attempt before it; a row that cannot belong to the
// attempt before it (a second count or total, a row below them) begins one without a start.
// Empty rows between attempts belong to none.
std::vector<WorkbookAttempt> GroupAttempts(std::vector<std::optional<ReportRow>> rows);

}  // namespace pestrol
