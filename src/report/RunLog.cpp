#include "report/RunLog.h"

#include "report/ReportFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pestrol {

namespace {

std::string SafeHostName()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string name;
    for (const char* c = host; *c != 0 && name.size() < 32; ++c)
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' ? *c : '_');
    return name.empty() ? "host" : name;
}

}  // namespace

FileDescriptor OpenPendingFolder(const std::string& reportPath, bool create)
{
    const std::string folder = HiddenSibling(reportPath, ".pending");
    const bool made = create && ::mkdir(folder.c_str(), 0775) == 0;
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() >= 0 && made) {
        // The group shares the folder whatever the umask; setgid is kept as the parent gave it.
        struct stat info {};
        ::fstat(fd.Get(), &info);
        ::fchmod(fd.Get(), (info.st_mode & S_ISGID) | 0775);
    }
    return fd;
}

std::string NewRunId()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::random_device random;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%017lld-%s-%d-%08x", static_cast<long long>(micros),
        SafeHostName().c_str(), static_cast<int>(::getpid()), static_cast<unsigned>(random()));
    return stamp;
}

RunLog::RunLog(std::string reportPath, std::string runId)
    : m_reportPath(std::move(reportPath))
    , m_runId(std::move(runId))
{
}

RunLog::~RunLog() = default;

bool RunLog::Open(std::string& error)
{
    const FileDescriptor folder = OpenPendingFolder(m_reportPath, true);
    if (folder.Get() < 0) {
        error = "cannot open the pending folder beside " + m_reportPath + ": " + std::strerror(errno);
        return false;
    }
    // The file takes its name only once this run holds its lock (invariant 2): a merger that
    // found it unlocked would take the run for ended and remove it under the run's appends,
    // and readers would see the run's later rows without its first ones.
    const std::string hidden = FileName() + ".new";
    ::unlinkat(folder.Get(), hidden.c_str(), 0);
    FileDescriptor file(OpenRegularAt(folder.Get(), hidden, O_RDWR | O_APPEND, true));
    if (file.Get() >= 0) {
        TryLockFile(file.Get(), false);
        if (!RenameWithoutReplacing(folder.Get(), hidden, FileName())) {
            const bool there = errno == EEXIST;
            ::unlinkat(folder.Get(), hidden.c_str(), 0);
            // The file is there already, from an earlier append of this run. Anything else
            // (the new file gone meanwhile) fails this append; its rows stay in memory.
            file = there ? FileDescriptor(OpenRegularAt(folder.Get(), FileName(), O_RDWR | O_APPEND, false))
                         : FileDescriptor();
            if (file.Get() >= 0)
                TryLockFile(file.Get(), false);
        }
    }
    if (file.Get() < 0) {
        error = "cannot create " + FileName() + " beside " + m_reportPath + ": " + std::strerror(errno);
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool RunLog::Append(const std::vector<PendingRecord>& records, std::string& error)
{
    if (records.empty())
        return true;
    struct stat info {};
    if (m_file.Get() >= 0 && ::fstat(m_file.Get(), &info) == 0 && info.st_nlink == 0) {
        // Someone removed the file: what it held is still in memory, the rest goes anew.
        m_file = FileDescriptor();
    }
    if (m_file.Get() < 0 && !Open(error))
        return false;
    const off_t before = ::lseek(m_file.Get(), 0, SEEK_END);
    if (!WriteAll(m_file.Get(), EncodePendingFrame(records))) {
        error = "cannot write " + FileName() + ": " + std::strerror(errno);
        // Invariant 3: no part of a frame stays where more frames would follow it.
        if (before < 0 || ::ftruncate(m_file.Get(), before) != 0)
            m_file = FileDescriptor();
        return false;
    }
    if (::fdatasync(m_file.Get()) != 0) {
        error = "cannot flush " + FileName() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void RunLog::Remove()
{
    if (m_file.Get() < 0)
        return;
    const FileDescriptor folder = OpenPendingFolder(m_reportPath, false);
    if (folder.Get() >= 0)
        ::unlinkat(folder.Get(), FileName().c_str(), 0);
    m_file = FileDescriptor();
}

}  // namespace pestrol
