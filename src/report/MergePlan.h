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

}  // namespace pestrol
