#pragma once

#include "report/PendingRows.h"
#include "report/ReportXml.h"

#include <memory>
#include <string>
#include <vector>

namespace pestrol {

struct ReportFingerprint;

using WorksheetDocument = std::unique_ptr<xercesc::DOMDocument, void (*)(xercesc::DOMDocument*)>;

// The results as an XML spreadsheet (SpreadsheetML, saved as ".xls"): one current worksheet
// named after the pupil, two-cell rows appended to it.
//
// Many programs, on one machine or on many, share one report file, and the program may end
// at any moment. So a row first goes to this run's pending-rows file beside the report
// (Flush, or any save), which reaches the disk at once. The report file itself changes only
// under its lock: whoever holds it merges every pending file there, its own and those other
// runs left, records what it merged, replaces the file atomically and removes the files of
// runs that have ended. Nothing of the report is held in memory between saves; printing
// and Save As read the file when they need it.
class SpreadsheetReport {
public:
    SpreadsheetReport(const std::wstring& path, const std::wstring& worksheetName);
    ~SpreadsheetReport();
    SpreadsheetReport(const SpreadsheetReport&) = delete;
    SpreadsheetReport& operator=(const SpreadsheetReport&) = delete;

    void AddRow(const std::wstring& label, const std::wstring& value, const std::wstring& type);
    void AddEmptyRow();
    // The next rows go to another pupil's worksheet in the same file.
    void SetWorksheetName(const std::wstring& worksheetName) { worksheetName_ = worksheetName; }

    // Puts the rows added since the last flush into the pending-rows file and flushes it to
    // the disk. False when they could not reach it; they stay in memory then.
    bool Flush();

    // An empty path, or one naming the report's own file, merges into it as described
    // above, creating the pupil's worksheet if it is missing. Any other path gets the whole
    // report with this run's unsaved rows, replacing what was there. The report's own path
    // never changes. Answers whether the file was written; the report stays usable, and
    // rows that were not merged stay pending for the next save.
    bool Save(const std::wstring& path = {});

    // Adds the unsaved rows that could not reach the pending-rows file to the report file
    // at path as a save to the own path does: the way to keep them when the own folder
    // cannot be written. The rows safe in the pending file stay there for a later save.
    bool SaveRowsTo(const std::wstring& path);

    // Rows this run added that no report file holds yet.
    bool HasUnsavedRows() const { return !unsaved_.empty(); }
    // Whether every unsaved row is safe on the disk in the pending-rows file.
    bool UnsavedRowsAreDurable() const { return unflushed_ == 0; }

    // The pupil's worksheet as the report holds it now, with this run's unsaved rows below:
    // a document whose root is the worksheet, or null when there is none.
    WorksheetDocument ReadWorksheet() const;

    const std::wstring& Path() const { return path_; }
    const std::wstring& WorksheetName() const { return worksheetName_; }
    // Why the last failed save failed.
    const std::string& LastError() const { return lastError_; }

private:
    class Merge;

    void Add(std::optional<ReportRow> row);
    bool MergeInto(const std::string& path, bool ownFile);
    // Under the lock: the report's current text with every run's rows that it lacks, the
    // record of them first, then the file itself; ended runs' files go last.
    bool WriteMerged(const std::string& path, const std::string& current,
        const ReportFingerprint& before, bool damaged, bool reportRead, bool ownFile);
    // Without the lock: whether the record of merged rows and the report it names hold
    // every row of this run (another run merged them), so that its file can go.
    bool ReportHoldsEveryRow(const std::string& path) const;
    // The report's text with this run's rows that the report does not hold yet, and the
    // pupil's worksheet.
    std::string WithUnsavedRows(const std::string& original, const std::string& text, bool reportRead) const;

    ReportXml xml_;
    std::wstring path_;
    std::wstring worksheetName_;
    PendingRows pending_;
    std::uint64_t nextSequence_ = 1;
    std::vector<PendingRecord> unsaved_;
    std::size_t unflushed_ = 0;  // the last of unsaved_ not yet in the pending file
    std::string lastError_;
};

}  // namespace pestrol
