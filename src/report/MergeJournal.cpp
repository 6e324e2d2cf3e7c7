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
constexpr std::size_t kMaxJournalBytes = 16u << 20;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word)
{
    hash ^= word;
    hash *= 0x100000001B3ull;
    return hash ^ (hash >> 29);
}

std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() < kMaxJournalBytes)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

void WriteState(std::ostream& out, const char* tag, const ReportFingerprint& report,
    const MergedRuns& runs)
{
    out << tag << ' ' << report.size << ' ' << report.hash << ' ' << runs.size() << '\n';
    for (const auto& [run, sequence] : runs)
        out << run << ' ' << sequence << '\n';
}

bool ReadState(std::istream& in, const char* tag, ReportFingerprint& report, MergedRuns& runs)
{
    std::string word;
    std::size_t count = 0;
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

bool WriteAllTo(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

ReportFingerprint FingerprintOf(std::string_view bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    std::size_t i = 0;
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
    const int fd = OpenRegularAt(pendingFolder, kJournalName, O_RDONLY, false);
    if (fd < 0)
        return MergeJournal();
    const std::string bytes = ReadAll(fd);
    ::close(fd);
    std::optional<MergeJournal> journal = Parse(bytes);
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
    if (header + "\n" != kHeader || !ReadState(in, "report", journal.later_.report, journal.later_.runs)
        || !ReadState(in, "before", journal.earlier_.report, journal.earlier_.runs))
        return std::nullopt;
    journal.read_ = true;
    return journal;
}

bool MergeJournal::Knows(const ReportFingerprint& report) const
{
    return read_ && (report == later_.report || report == earlier_.report);
}

const MergedRuns& MergeJournal::MergedInto(const ReportFingerprint& report) const
{
    return report == earlier_.report && !(report == later_.report) ? earlier_.runs : later_.runs;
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
    const int fd = OpenRegularAt(pendingFolder, kTemporaryName, O_WRONLY, true);
    bool done = fd >= 0 && WriteAllTo(fd, out.str()) && ::fsync(fd) == 0;
    if (fd >= 0)
        done = ::close(fd) == 0 && done;
    done = done && ::renameat(pendingFolder, kTemporaryName, pendingFolder, kJournalName) == 0;
    if (!done) {
        error = std::string("cannot record the merged rows: ") + std::strerror(errno);
        ::unlinkat(pendingFolder, kTemporaryName, 0);
        return false;
    }
    ::fsync(pendingFolder);
    later_ = { next, after };
    earlier_ = { current, before };
    read_ = true;
    return true;
}

}  // namespace pestrol
