#pragma once

#include <cstdint>
#include <map>
#include <optional>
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

// The record of what has been merged into the report ("merged" in the run log's folder, behind
// PendingFolder), so that merging a pending file again adds nothing (invariant 5 in
// RunLog.h). A merge first writes the new state here beside the one it replaces, each under
// the fingerprint of its report, and only then replaces the report (6): the report on the
// disk tells which of the two is true, whenever a crash comes. Written only under the
// report's lock; "pestrol-merged 1", then a "report" and a "before" state, each its
// fingerprint, its number of runs and a line per run.
class MergeJournal {
public:
    // From the pending folder; an empty journal when there is none or it is damaged.
    static MergeJournal Load(int pendingFolder);
    // The journal a file holds, or nullopt when it is damaged.
    static std::optional<MergeJournal> Parse(std::string_view bytes);

    // Whether the journal knows the report with this fingerprint: it was read whole and the
    // report is the one its last merge wrote, or the one before it (the last merge was cut
    // short). Otherwise (damaged, lost, set back, the report changed by hand) only the report's
    // own rows can tell what it holds.
    bool Knows(const ReportFingerprint& report) const;
    // The runs merged into a report with this fingerprint, when the journal knows it.
    const MergedRuns& MergedInto(const ReportFingerprint& report) const;

    // Writes the new state atomically; the previous state becomes the one before it.
    bool Commit(int pendingFolder, const ReportFingerprint& current, const MergedRuns& before,
        const ReportFingerprint& next, const MergedRuns& after, std::string& error);

private:
    struct State {
        ReportFingerprint report;
        MergedRuns runs;
    };
    State m_later;
    State m_earlier;
    bool m_read = false;
};

}  // namespace pestrol
