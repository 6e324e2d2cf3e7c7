#pragma once

#include "report/PendingFrames.h"
#include "report/ReportFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// The run log: the rows of every run that uses a report, kept beside it until they are
// merged, in the hidden folder ".<report name>.pending", so that the program may end at any
// moment, on any of the machines sharing the folder, and no row is lost or merged twice.
// What makes each row reach the report exactly once:
//
// 1. Each run appends only to its own file, "<run id>.rows"; run ids are unique across the
//    machines sharing the folder and sort by the time the run started.
// 2. A run holds a shared lock on its file while it lives: whoever gets an exclusive lock on
//    it knows that the run has ended and that no row will come any more.
// 3. An append is one frame (PendingFrames.h), written whole and flushed to the disk before
//    the append answers. A failed append is cut off again, so that only a crash or a power
//    cut leaves a torn frame, and only at the end of the file.
// 4. A frame that does not read whole is never merged in part. A torn last frame is the
//    trace of a crash; any other damage means the file is not as a run of ours wrote it: its
//    whole frames are merged, and once its run has ended it is kept aside as
//    "<name>.damaged" for a person to look at, never deleted.
// 5. Records are numbered within their run, and a merge takes a run's frames whole: the
//    report holds a prefix of each run's records, which the merge record ("merged",
//    MergeJournal.h) gives as the last sequence number merged.
// 6. The merge record and the report change only under the report's lock; the record is
//    replaced first, atomically, and names the report's fingerprint before and after the
//    merge, so that the report on the disk tells which of its two states is true.
// 7. A record that cannot be trusted (damaged, lost, set back, naming neither the report nor
//    the one before it) decides nothing: the report's own rows do, each run's frames found
//    whole and in order in the worksheets below one another (5).
// 8. A run's file goes only once every row of it is in the report: when the run merged them
//    itself, when the record and the report it names say another run did, or when a merger
//    finds the run ended (2).
// 9. Nothing read from the folder is trusted: no link is followed, only regular files are
//    read, reads are bounded, and nothing read there can throw past its reader.

constexpr std::string_view kPendingSuffix = ".rows";

// The pending folder beside the report, opened without following links; created 0775 when
// missing and asked to.
FileDescriptor OpenPendingFolder(const std::string& reportPath, bool create);

// A name for this run (1).
std::string NewRunId();

// This run's own pending-rows file: records are appended and flushed to the disk at once,
// without waiting for the report's lock (3), under the run's shared lock (2).
class RunLog {
public:
    RunLog(std::string reportPath, std::string runId);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Creates the file on the first append. False when the records did not reach the disk.
    bool Append(const std::vector<PendingRecord>& records, std::string& error);
    // Once every record is merged (8): the file goes; the next append makes a new one.
    void Remove();

    const std::string& RunId() const { return m_runId; }
    std::string FileName() const { return m_runId + std::string(kPendingSuffix); }

private:
    bool Open(std::string& error);

    std::string m_reportPath;
    std::string m_runId;
    FileDescriptor m_file;
};

}  // namespace pestrol
