#pragma once

#include "report/ReportRow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// The format of a pending-rows file (the run log's rules are in RunLog.h): frames one after
// the other, each "PRW1", the payload's length and its CRC-32 as eight hexadecimal digits
// each, the payload, "\n". The payload is length-prefixed fields ("5:hello"), one per
// record, each holding the record's sequence number in decimal digits, the pupil's typed
// name, "R" and the label, value and type, or "E" for an empty row.

// A row as a run keeps it until it is merged into the report: numbered within the run, for
// the worksheet of the pupil's typed name; no row stands for an empty row.
struct PendingRecord {
    std::uint64_t sequence = 0;
    std::wstring pupilName;
    std::optional<ReportRow> row;
    bool operator==(const PendingRecord&) const = default;
};

// The records of one append, framed together (invariant 3 in RunLog.h).
std::string EncodePendingFrame(const std::vector<PendingRecord>& records);

// A pending-rows file as read back: its whole frames in order, and whether anything but a
// torn last frame failed to read (invariant 4 in RunLog.h). Never throws on any bytes.
struct PendingFile {
    std::vector<std::vector<PendingRecord>> frames;
    bool damaged = false;
};
PendingFile DecodePendingFile(std::string_view bytes);

// The records of the frames, in order.
std::vector<PendingRecord> FlatRecords(const std::vector<std::vector<PendingRecord>>& frames);

}  // namespace pestrol
