/*
 * Reads and tidies the pending folder beside a report. The constructor opens the folder and loads
 * the merge journal. ReadRuns decodes every "<run>.rows" file and notes each run id it sees. It
 * also keeps the open descriptor of any other run's file on which it can take an exclusive lock,
 * which means the run no longer holds its shared lock. Record commits each run's highest merged
 * sequence number to the journal and drops runs whose files were not seen. RetireEndedRuns, called
 * after the report is written, deletes the ended files or moves the damaged ones aside, and
 * removes old empty unnamed files. The kept descriptors hold their locks until retirement, so
 * ReadRuns must come before Record and RetireEndedRuns.
 */
#include "report/PendingFolder.h"

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace pestrol {

namespace {

// Far longer than a run takes between making its file and naming it.
constexpr std::time_t kUnnamedFileAgeSeconds = 600;

// Far more than a run writes in a year.
constexpr std::uint64_t kMaxPendingBytes = 16u << 20;

}  // namespace

PendingFile ReadPendingFile(int fd)
{
    std::string bytes;
    // A read that fails or exceeds the limit gives no frames and marks the file damaged.
    if (!ReadAll(fd, kMaxPendingBytes, bytes))
        return { {}, true };
    return DecodePendingFile(bytes);
}

std::vector<PendingRecord> NotYetMerged(const std::vector<PendingRecord>& records, std::uint64_t merged)
{
    std::vector<PendingRecord> left;
    std::copy_if(records.begin(), records.end(), std::back_inserter(left),
        [&](const PendingRecord& record) { return record.sequence > merged; });
    return left;
}

std::uint64_t MergedOf(const MergedRuns& merged, const std::string& runId)
{
    const auto found = merged.find(runId);
    // A run the map does not name counts as nothing merged.
    return found == merged.end() ? 0 : found->second;
}

PendingFolder::PendingFolder(const std::string& reportPath, bool create)
    : m_reportPath(reportPath)
    , m_folder(OpenPendingFolder(reportPath, create))
    , m_journal(Opened() ? MergeJournal::Load(m_folder.Get()) : MergeJournal())
{
}

std::vector<RunRows> PendingFolder::ReadRuns(const std::string& ownRunId)
{
    std::vector<RunRows> runs;
    for (const std::string& name : PendingFileNames(m_folder.Get(), kPendingSuffix)) {
        // "abc.rows" gives the run id "abc".
        const std::string runId = name.substr(0, name.size() - kPendingSuffix.size());
        // The run is noted before the open, so a file that exists but will not open still counts
        // as present for Record.
        m_present.insert(runId);
        // Read-write comes first because the exclusive lock (F_WRLCK) needs a descriptor open for
        // writing. A read-only fallback still counts the rows, but its lock attempt then fails and
        // the file is not retired.
        FileDescriptor file(OpenRegularAt(m_folder.Get(), name, O_RDWR, false));
        if (file.Get() < 0)
            file = FileDescriptor(OpenRegularAt(m_folder.Get(), name, O_RDONLY, false));
        if (file.Get() < 0)
            continue;
        PendingFile pending = ReadPendingFile(file.Get());
        // This run's own file is never retired. Any other file whose lock is busy closes at the
        // end of this iteration and stays in place.
        if (runId != ownRunId && TryLockFile(file.Get(), true))
            (pending.damaged ? m_damaged : m_ended).emplace_back(name, std::move(file));
        // Records stay empty here and are filled once the merge weighs the frames.
        runs.push_back({ runId, std::move(pending.frames), {} });
    }
    return runs;
}

std::vector<std::vector<PendingRecord>> PendingFolder::ReadFrames(const std::string& runId) const
{
    const FileDescriptor file(OpenRegularAt(m_folder.Get(), runId + std::string(kPendingSuffix), O_RDONLY, false));
    // A missing or unopenable file reads as no frames.
    return file.Get() >= 0 ? ReadPendingFile(file.Get()).frames : std::vector<std::vector<PendingRecord>>();
}

bool PendingFolder::Record(const ReportFingerprint& before, const MergedRuns& merged, const ReportFingerprint& after,
    const std::vector<RunRows>& runs, const std::string& ownRunId, std::string& error)
{
    if (!Opened())
        return true;
    MergedRuns next = merged;
    for (const RunRows& run : runs) {
        for (const PendingRecord& record : run.records)
            next[run.runId] = std::max(next[run.runId], record.sequence);
    }
    // Runs whose files went in an earlier merge can bring nothing more.
    std::erase_if(next, [&](const auto& entry) { return entry.first != ownRunId && !m_present.contains(entry.first); });
    return m_journal.Commit(m_folder.Get(), before, merged, after, next, error);
}

void PendingFolder::RetireEndedRuns()
{
    for (const auto& [name, file] : m_ended)
        ::unlinkat(m_folder.Get(), name.c_str(), 0);
    for (const auto& [name, file] : m_damaged) {
        const std::string aside = name + ".damaged";
        // RENAME_NOREPLACE never overwrites an existing ".damaged" name. The file then stays where
        // it is and no warning is given.
        if (::renameat2(m_folder.Get(), name.c_str(), m_folder.Get(), aside.c_str(), RENAME_NOREPLACE) == 0)
            ReportWarning("the pending rows file " + name + " beside " + m_reportPath
                + " does not read whole; what reads of it is merged, and it is kept as " + aside);
    }
    RetireUnnamedFiles();
    // The folder is flushed so the removals and renames reach the disk, but only when ended or
    // damaged files were noted.
    if (!m_ended.empty() || !m_damaged.empty())
        ::fsync(m_folder.Get());
}

// A run makes "<run>.rows.new", locks it and renames it at once (RunLog::Open); one that
// ended in between leaves it empty and unlocked. A young one may be a run in that moment.
void PendingFolder::RetireUnnamedFiles()
{
    const std::string suffix = std::string(kPendingSuffix) + ".new";
    // A file last changed 700 seconds ago falls before this cutoff.
    const std::time_t before = std::time(nullptr) - kUnnamedFileAgeSeconds;
    for (const std::string& name : PendingFileNames(m_folder.Get(), suffix)) {
        // Written to by no one: opened for writing only because a write lock needs it.
        const FileDescriptor file(OpenRegularAt(m_folder.Get(), name, O_RDWR, false));
        struct stat info {};
        // The file must be empty, older than the cutoff, and locked by no one. A run between
        // making its file and renaming it holds the lock, so its file stays.
        if (file.Get() >= 0 && ::fstat(file.Get(), &info) == 0 && info.st_size == 0 && info.st_mtime < before
            && TryLockFile(file.Get(), true))
            ::unlinkat(m_folder.Get(), name.c_str(), 0);
    }
}

std::vector<std::string> PendingFileNames(int folder, std::string_view suffix)
{
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given, and closedir later closes it, so a copy is
    // used and `folder` stays open.
    const int copy = ::dup(folder);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (listing == nullptr) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    // The copy shares the folder's reading position with every earlier listing.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with('.') && name.ends_with(suffix))
            names.emplace_back(name);
    }
    ::closedir(listing);
    // Sorting puts the runs in run-id order, whatever order readdir gives.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pestrol
