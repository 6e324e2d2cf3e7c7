#pragma once

#include "report/RunLog.h"
#include "report/WorkbookReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pestrol {

struct LoadedWorkbook;

// What a save to the report's own file came to. True when every row is in the report;
// otherwise it tells where the rows it did not merge are to go.
class SaveResult {
public:
    enum class Outcome {
        Saved,
        // The report could not be had, but every unsaved row is safe in the pending file
        // beside it: a later save, of this run or another, merges them.
        Pending,
        // Some rows could not be made safe beside the report: SaveRowsTo keeps them in
        // another report.
        KeepElsewhere,
    };

    SaveResult(Outcome outcome)
        : m_outcome(outcome)
    {
    }
    Outcome Get() const { return m_outcome; }
    explicit operator bool() const { return m_outcome == Outcome::Saved; }

private:
    Outcome m_outcome;
};

// The results as an XML spreadsheet (SpreadsheetML, saved as ".xls"): one current worksheet
// named after the pupil, two-cell rows appended to it.
//
// Many programs, on one machine or on many, share one report file, and the program may end
// at any moment. So a row first goes to this run's log beside the report (RunLog.h, whose
// invariants make every row reach the report exactly once) at Flush or any save. The report
// file itself changes only under its lock: lock, load, the rows of every run's log that the
// report lacks, insert them, record what was merged, replace the file atomically, retire the
// logs of runs that have ended. Nothing of the report is held in memory between saves;
// printing and Save As read the file when they need it.
class SpreadsheetReport {
public:
    SpreadsheetReport(const std::wstring& path, const std::wstring& worksheetName);
    ~SpreadsheetReport();
    SpreadsheetReport(const SpreadsheetReport&) = delete;
    SpreadsheetReport& operator=(const SpreadsheetReport&) = delete;

    void AddRow(const std::wstring& label, const std::wstring& value, const std::wstring& type);
    void AddEmptyRow();
    // The next rows go to another pupil's worksheet in the same file.
    void SetWorksheetName(const std::wstring& worksheetName) { m_worksheetName = worksheetName; }

    // Puts the rows added since the last flush into the run's log and flushes it to the
    // disk. False when they could not reach it; they stay in memory then.
    bool Flush();

    // Merges into the report's own file as described above, creating the pupil's worksheet
    // if it is missing. The report stays usable whatever comes of it.
    SaveResult Save();
    // The whole report with this run's unsaved rows, to another file, replacing what was
    // there; the report's own path stays. The own path itself is a Save. Whether it was
    // written.
    bool SaveAs(const std::wstring& path);
    // Adds the unsaved rows that could not be made safe beside the report to the report
    // file at path as a save to the own path does (SaveResult::Outcome::KeepElsewhere); the
    // rows safe beside the report stay there for a later save, so no row is in both.
    bool SaveRowsTo(const std::wstring& path);

    // Rows this run added that no report file holds yet.
    bool HasUnsavedRows() const { return !m_unsaved.empty(); }

    // The pupil's worksheet as the report holds it now, with this run's unsaved rows below;
    // nullopt when there is none.
    std::optional<WorkbookSheet> ReadWorksheet() const;

    const std::wstring& Path() const { return m_path; }
    const std::wstring& WorksheetName() const { return m_worksheetName; }
    // Why the last failed save failed.
    const std::string& LastError() const { return m_lastError; }

private:
    void Add(std::optional<ReportRow> row);
    std::vector<PendingRecord> Unflushed() const;
    bool MergeInto(const std::string& path, bool ownFile);
    // Under the lock: the report's text with every run's rows that it lacks, the record of
    // them first, then the file itself; ended runs' logs go last.
    bool WriteMerged(const std::string& path, const LoadedWorkbook& report, bool ownFile);
    // Without the lock: whether the merge record and the report it names hold every row of
    // this run (another run merged them), so that its log can go (invariant 8).
    bool ReportHoldsEveryRow(const std::string& path) const;
    // What a successful merge leaves: the merged rows are no longer this run's to keep.
    bool Merged(bool ownFile);
    // The report's text with this run's rows that it does not hold yet, and the pupil's
    // worksheet.
    std::string WithUnsavedRows(const LoadedWorkbook& report) const;

    std::wstring m_path;
    std::wstring m_worksheetName;
    RunLog m_log;
    std::uint64_t m_nextSequence = 1;
    std::vector<PendingRecord> m_unsaved;
    std::size_t m_unflushed = 0;  // the last of m_unsaved not yet in the log
    std::string m_lastError;
};

}  // namespace pestrol
