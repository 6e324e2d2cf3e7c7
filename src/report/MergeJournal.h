#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace pestrol {

// What the report holds, as a size and a 64-bit hash of its bytes: cheap beside the read.
struct ReportFingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const ReportFingerprint&) const = default;
};
ReportFingerprint FingerprintOf(std::string_view bytes);

// For each run, the last of its rows' sequence numbers that the report holds.
using MergedRuns = std::map<std::string, std::uint64_t>;

// The record of what has been merged into the report ("merged" in the pending folder), so
// that merging a pending file again adds nothing. A merge first writes the new state here
// beside the one it replaces, each under the fingerprint of its report, and only then
// replaces the report: the report on the disk tells which of the two is true, whenever a
// crash comes. Read and written only under the report's lock.
class MergeJournal {
public:
    // From the pending folder; an empty journal when there is none or it is damaged.
    static MergeJournal Load(int pendingFolder);

    // The runs merged into a report with this fingerprint. A report that matches neither
    // state (changed by hand) is taken to hold the later one: rows are not added twice.
    const MergedRuns& MergedInto(const ReportFingerprint& report) const;

    // Writes the new state atomically; the previous state becomes the one before it.
    bool Commit(int pendingFolder, const ReportFingerprint& current, const MergedRuns& before,
        const ReportFingerprint& next, const MergedRuns& after, std::string& error);

private:
    struct State {
        ReportFingerprint report;
        MergedRuns runs;
    };
    State later_;
    State earlier_;
};

}  // namespace pestrol
