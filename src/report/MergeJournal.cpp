/*
 * Keeps a small text journal of what has been merged into the report. Each commit writes the new
 * state and the one it replaces, each tagged with a size-and-hash fingerprint of its report, and
 * hands the text to ReplaceFileAt under a temporary name. Load reads and parses it, falling back
 * to an empty journal on any damage. Knows and MergedInto then pick the state whose fingerprint
 * matches the report on disk.
 */
#include "report/MergeJournal.h"

#include "report/ReportFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pestrol {

namespace {

constexpr const char* kJournalName = "merged";
constexpr const char* kTemporaryName = "merged.tmp";
constexpr std::string_view kHeader = "pestrol-merged 1\n";
// The most bytes Load asks ReadAll for; a failed read is treated like a damaged journal.
constexpr std::size_t kMaxJournalBytes = 16u << 20;

// Folds the word in, multiplies by the 64-bit FNV prime, then shifts high bits down so they also
// reach the low bits.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t word)
{
    hash ^= word;
    hash *= 0x100000001B3ull;
    return hash ^ (hash >> 29);
}

void WriteState(std::ostream& out, const char* tag, const ReportFingerprint& report,
    const MergedRuns& runs)
{
    // One line of tag, size, hash and run count, then one line per run; ReadState expects exactly
    // this order.
    out << tag << ' ' << report.size << ' ' << report.hash << ' ' << runs.size() << '\n';
    for (const auto& [run, sequence] : runs)
        out << run << ' ' << sequence << '\n';
}

bool ReadState(std::istream& in, const char* tag, ReportFingerprint& report, MergedRuns& runs)
{
    std::string word;
    std::size_t count = 0;
    // A missing field or a wrong tag fails the whole parse; a run listed twice keeps its last
    // sequence.
    if (!(in >> word >> report.size >> report.hash >> count) || word != tag)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::string run;
        std::uint64_t sequence = 0;
        if (!(in >> run >> sequence))
            return false;
        runs[run] = sequence;
    }
    return true;
}

}  // namespace

ReportFingerprint FingerprintOf(std::string_view bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    std::size_t i = 0;
    // Whole 8-byte words in host byte order, then the 0 to 7 trailing bytes one at a time: 10
    // bytes give one word and two bytes.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = Mix(hash, word);
    }
    for (; i < bytes.size(); ++i)
        hash = Mix(hash, static_cast<unsigned char>(bytes[i]));
    return { bytes.size(), hash };
}

MergeJournal MergeJournal::Load(int pendingFolder)
{
    const FileDescriptor file(OpenRegularAt(pendingFolder, kJournalName, O_RDONLY, false));
    if (file.Get() < 0)
        return MergeJournal();
    std::string bytes;
    std::optional<MergeJournal> journal
        = ReadAll(file.Get(), kMaxJournalBytes, bytes) ? Parse(bytes) : std::nullopt;
    if (!journal) {
        ReportWarning("the record of merged rows is damaged; the report's own rows tell what it holds");
        return MergeJournal();
    }
    return std::move(*journal);
}

std::optional<MergeJournal> MergeJournal::Parse(std::string_view bytes)
{
    std::istringstream in { std::string(bytes) };
    std::string header;
    std::getline(in, header);
    MergeJournal journal;
    if (header + "\n" != kHeader || !ReadState(in, "report", journal.m_later.report, journal.m_later.runs)
        || !ReadState(in, "before", journal.m_earlier.report, journal.m_earlier.runs))
        return std::nullopt;
    // Only a parsed or committed journal can know a report; a default one knows none.
    journal.m_read = true;
    return journal;
}

bool MergeJournal::Knows(const ReportFingerprint& report) const
{
    return m_read && (report == m_later.report || report == m_earlier.report);
}

const MergedRuns& MergeJournal::MergedInto(const ReportFingerprint& report) const
{
    // If both states share a fingerprint the later wins; an unknown report also gets the later
    // runs, so check Knows first.
    return report == m_earlier.report && !(report == m_later.report) ? m_earlier.runs : m_later.runs;
}

bool MergeJournal::Commit(int pendingFolder, const ReportFingerprint& current,
    const MergedRuns& before, const ReportFingerprint& next, const MergedRuns& after,
    std::string& error)
{
    std::ostringstream out;
    out << kHeader;
    WriteState(out, "report", next, after);
    WriteState(out, "before", current, before);
    ::unlinkat(pendingFolder, kTemporaryName, 0);
    if (!ReplaceFileAt(pendingFolder, kJournalName, kTemporaryName, out.str(), error)) {
        error = "cannot record the merged rows: " + error;
        return false;
    }
    // Memory changes only after the file is replaced, so a failed commit keeps the old states.
    m_later = { next, after };
    m_earlier = { current, before };
    m_read = true;
    return true;
}

}  // namespace pestrol
