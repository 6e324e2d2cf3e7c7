#pragma once

#include "report/MergeJournal.h"
#include "report/PendingFolder.h"
#include "report/WorkbookText.h"

#include <vector>

namespace pestrol {

// Which rows a merge adds to the report and where: functions of the report's text and the
// runs' rows, nothing else.

// The runs' records grouped by worksheet, in the order the worksheets are first named;
// each pupil's name goes to the worksheet the naming rules give it among those already
// there.
std::vector<SheetAddition> Additions(const WorkbookText& workbook, const std::vector<RunRows>& runs);

// This run's rows as frames: those its log holds, then the rows not flushed yet.
std::vector<std::vector<PendingRecord>> OwnFrames(
    std::vector<std::vector<PendingRecord>> logged, const std::vector<PendingRecord>& unsaved);

// What the report with this fingerprint holds of each run: the merge record says when it
// knows the report; otherwise, for a report whose own bytes were taken, its rows do
// (invariant 7 in RunLog.h).
MergedRuns MergedIntoReport(const MergeJournal& journal, const ReportFingerprint& report, bool reportTaken,
    const WorkbookText& workbook, const std::vector<RunRows>& runs);

// A report's worksheets as 64-bit hashes of their rows as read (RowHashOf), the names as
// WorkbookText::SheetNames gives them: a few bytes a row, kept where the text is not.
struct SheetRowHashes {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint64_t>> rows;
};
std::uint64_t RowHashOf(const std::optional<ReportRow>& row);

// MergedIntoReport for a report whose own bytes were taken, from the hashes of its rows. Rows
// that differ may hash alike, so only a 0 for a run is sure (its first frame is nowhere in
// the report); a run found further must be looked for in the text.
MergedRuns MergedIntoReportByHashes(const MergeJournal& journal, const ReportFingerprint& report,
    const SheetRowHashes& sheets, const std::vector<RunRows>& runs);

}  // namespace pestrol
