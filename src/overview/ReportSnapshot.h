#pragma once

// A report file as the overview last read it, kept while the file stays the same: the pending
// rows change far more often than the report, and reading the report is most of the cost.
// The attempts above each worksheet's last one, which no pending row can change, are read
// once; the last one stays rows, for the pending rows to follow. The report is read one
// attempt at a time and its text let go at once, so that neither its text nor its rows stay.

#include "overview/ClassAttempt.h"
#include "overview/ClassReader.h"
#include "report/MergeJournal.h"
#include "report/MergePlan.h"
#include "report/ReportRow.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pestrol {

// The data problems kept of one report: the first ones and a line that counts the rest, so
// that a report with millions of bad rows neither fills the memory nor hides how many there are.
constexpr std::size_t kMostProblemsPerReport = 1000;

// Keeps the first kMostProblemsPerReport of the problems from `from` on; those left out, with
// `leftOut` more left out before, are counted in one last line for `source`.
void CapProblems(std::vector<DataProblem>& problems, std::size_t from, std::size_t leftOut, const std::wstring& source);

// One worksheet as the report gives it.
struct SheetRowsSoFar {
    std::wstring name;
    ClassData settled;  // the attempts above the last one, their problems capped
    std::size_t firstRow = 0;  // the worksheet's row where `rows` begin
    // The last attempt's rows and the empty row below it, when there is one; pending rows
    // are added below.
    std::vector<std::optional<ReportRow>> rows;
    std::size_t reportRows = 0;  // how many of `rows` come from the report
    // The report's rows above the pending ones that `rows` lacks: the last attempt's attribute
    // rows beyond those a reading keeps, the empty rows below the one kept.
    std::size_t rowsLeftOut = 0;
    bool live = false;
};

struct ReportSnapshot {
    FileStamp stamp;
    ReportFingerprint fingerprint;
    bool workbook = false;  // the file was read as a workbook
    std::vector<SheetRowsSoFar> sheets;
    std::vector<std::wstring> problems;  // the file's own, within the cap
    std::size_t problemsLeftOut = 0;  // settled problems beyond the cap
    // Enough of every row to tell without the text that a run's rows are not in the report;
    // nullopt for a report too large to keep them of.
    std::optional<SheetRowHashes> hashes;
    // The last reading of the report and its pending rows that nothing moved under.
    std::optional<ClassData> steady;

    // Reads the report at `path` (named `source` in problems) into an empty snapshot.
    void Read(const std::string& path, const std::wstring& source, const CivilDate& today);
};

}  // namespace pestrol
