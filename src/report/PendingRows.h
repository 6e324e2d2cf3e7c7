#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// One row for a worksheet: a label, a value and the value's type.
struct ReportRow {
    std::wstring label, value, type;
    bool operator==(const ReportRow&) const = default;
};

// A row as a run keeps it until it is merged into the report: numbered within the run, for
// the worksheet of the pupil's typed name; no row stands for an empty row.
struct PendingRecord {
    std::uint64_t sequence = 0;
    std::wstring pupilName;
    std::optional<ReportRow> row;
    bool operator==(const PendingRecord&) const = default;
};

// The records of one append are framed together by a magic word, their length and a CRC-32:
// a frame torn by a crash or a power cut, or damaged, is recognised and skipped whole, never
// merged, so an attempt's rows come all or not at all.
std::string EncodePendingFrame(const std::vector<PendingRecord>& records);

// A pending-rows file as read back: its whole frames in order, and whether anything but a
// torn last frame failed to read (a damaged or planted file, never one a crash left).
struct PendingFile {
    std::vector<std::vector<PendingRecord>> frames;
    bool damaged = false;
    std::vector<PendingRecord> Records() const;
};
PendingFile DecodePendingFile(std::string_view bytes);

// The hidden folder beside the report that holds the runs' pending-rows files
// (".name.xls.pending"). Opened without following links; created 0775 when missing.
// Answers a descriptor or -1.
int OpenPendingFolder(const std::string& reportPath, bool create);

// A name for this run, unique across the machines that share a folder, that sorts by the
// time the run started.
std::string NewRunId();

constexpr std::string_view kPendingSuffix = ".rows";

// This run's own pending-rows file ("<run id>.rows" in the pending folder): records are
// appended and flushed to the disk at once, without waiting for the report's lock. While
// the run lives it holds a shared lock on the file, so that whoever merges knows that rows
// may still come and leaves the file in place.
class PendingRows {
public:
    PendingRows(std::string reportPath, std::string runId);
    ~PendingRows();
    PendingRows(const PendingRows&) = delete;
    PendingRows& operator=(const PendingRows&) = delete;

    // Creates the file on the first append. False when the records did not reach the disk.
    bool Append(const std::vector<PendingRecord>& records, std::string& error);
    // Once every record is merged: the file goes; the next append makes a new one.
    void Remove();

    const std::string& RunId() const { return runId_; }
    std::string FileName() const { return runId_ + std::string(kPendingSuffix); }

private:
    bool Open(std::string& error);

    std::string reportPath_;
    std::string runId_;
    int fd_ = -1;
};

}  // namespace pestrol
