#pragma once

#include "report/MergeJournal.h"
#include "report/RunLog.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pestrol {

// One run's rows: the frames its pending file holds, and, once the merge has weighed them
// against what the report holds, the records it lacks.
struct RunRows {
    std::string runId;
    std::vector<std::vector<PendingRecord>> frames;
    std::vector<PendingRecord> records;
};

// The records numbered after `merged` (invariant 5 in RunLog.h).
std::vector<PendingRecord> NotYetMerged(const std::vector<PendingRecord>& records, std::uint64_t merged);
std::uint64_t MergedOf(const MergedRuns& merged, const std::string& runId);

// The names in the pending folder that end in `suffix`, in order: run ids sort by their
// start. Hidden names are no run's.
std::vector<std::string> PendingFileNames(int folder, std::string_view suffix);

// A pending-rows file read whole. One that cannot be read whole, or is larger than any run
// writes, reads as damaged: nothing of it counts.
PendingFile ReadPendingFile(int fd);

// The run log's side of a merge: the pending folder beside a report, read by whoever holds
// the report's lock (or, for a look only, by anyone): every run's file, the merge record,
// and once the report is written, the files of the runs that have ended.
class PendingFolder {
public:
    PendingFolder(const std::string& reportPath, bool create);
    PendingFolder(const PendingFolder&) = delete;
    PendingFolder& operator=(const PendingFolder&) = delete;

    bool Opened() const { return m_folder.Get() >= 0; }
    const MergeJournal& Journal() const { return m_journal; }

    // Every run's file, in the order of the run ids, read whole; notes the other runs that
    // have ended (invariants 2, 4 and 9).
    std::vector<RunRows> ReadRuns(const std::string& ownRunId);
    // One run's file, read whole without a look at its lock: its whole frames.
    std::vector<std::vector<PendingRecord>> ReadFrames(const std::string& runId) const;

    // Records that the report with fingerprint `before` held `merged` and, with the runs'
    // records added, becomes the report with fingerprint `after` (invariant 6).
    bool Record(const ReportFingerprint& before, const MergedRuns& merged, const ReportFingerprint& after,
        const std::vector<RunRows>& runs, const std::string& ownRunId, std::string& error);

    // After the report is written: the files of ended runs go, the damaged ones are kept
    // aside (invariants 4 and 8), and so do the empty new files of runs that ended before
    // their file took its name.
    void RetireEndedRuns();

private:
    void RetireUnnamedFiles();

    std::string m_reportPath;
    FileDescriptor m_folder;
    MergeJournal m_journal;
    std::set<std::string> m_present;
    std::vector<std::pair<std::string, FileDescriptor>> m_ended;
    std::vector<std::pair<std::string, FileDescriptor>> m_damaged;
};

}  // namespace pestrol
