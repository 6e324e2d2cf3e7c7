/*
 * File-system helpers for the report and its sibling files, over POSIX descriptors. FileDescriptor
 * owns one descriptor and closes it. OpenRegularAt opens without following links and refuses
 * anything but a regular file. ReadAll and WriteAll loop over short and interrupted transfers.
 * WriteFileAtomically writes a uniquely named hidden temporary, flushes it, renames it over the
 * target and flushes the folder, so readers see either the old bytes or the new ones whole.
 * ReportFileLock polls for an exclusive open-file-description lock on a hidden ".lock" sibling
 * until a deadline. KeepAside moves a file to a free name without replacing anything. Errors come
 * back as text built from errno at the failing call.
 */
#include "report/ReportFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pestrol {

namespace fs = std::filesystem;

namespace {

// The pause between attempts while another process holds the report's lock.
constexpr auto kLockPoll = std::chrono::milliseconds(20);
constexpr int kAsideAttempts = 1000;
constexpr mode_t kSharedFileMode = 0664;
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string SystemError(std::string_view what, const std::string& path)
{
    // errno is read here, so this must be called before anything else can change it.
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    // A bare name such as "marks.xls" gives ".".
    return folder.empty() ? std::string(".") : folder.string();
}

std::string NameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string SiblingPath(const std::string& path, const std::string& name)
{
    return (fs::path(path).parent_path() / name).string();
}

// ".name.<pid>-<n>-<t>.tmp": the prefix tells whose temporary it is.
std::string TemporaryPrefix(const std::string& path)
{
    // "/d/marks.xls" gives ".marks.xls.", which RemoveStaleTemporaries matches.
    std::string prefix(1, '.');
    prefix += NameOf(path);
    prefix += '.';
    return prefix;
}

std::string TemporaryName(const std::string& path)
{
    // The pid separates processes sharing the folder, and the atomic counter separates temporaries
    // made by one process, even within one clock tick.
    static std::atomic<unsigned> counter { 0 };
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return SiblingPath(path, TemporaryPrefix(path) + std::to_string(::getpid()) + "-"
            + std::to_string(counter++) + "-" + std::to_string(now % 1000000)
            + std::string(kTemporarySuffix));
}

FileDescriptor OpenFolderOf(const std::string& path)
{
    // O_DIRECTORY makes the open fail when the path's parent is not a folder.
    return FileDescriptor(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A rename into the folder is durable only once the folder itself reaches the disk.
void SyncFolder(const std::string& path)
{
    const FileDescriptor folder = OpenFolderOf(path);
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
}

bool WriteTemporary(int fd, std::string_view bytes, const std::string& name, std::string& error)
{
    if (!WriteAll(fd, bytes)) {
        error = SystemError("cannot write", name);
        return false;
    }
    // The bytes are flushed before the rename, so the new name never points at unflushed data.
    if (::fsync(fd) != 0) {
        error = SystemError("cannot flush", name);
        return false;
    }
    return true;
}

std::string AsideName(const std::string& path, int attempt)
{
    const fs::path p(path);
    // "a/marks.xls" at attempt 3 gives "a/marks.unreadable-3.xls".
    return SiblingPath(path,
        p.stem().string() + ".unreadable-" + std::to_string(attempt) + p.extension().string());
}

bool IsRegular(int fd, struct stat& info)
{
    if (::fstat(fd, &info) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return true;
    // EINVAL gives callers a reason for the refusal; ReportFileLock tests for it.
    errno = EINVAL;
    return false;
}

ReportFileContents Unusable(const std::string& error)
{
    return { ReportFileContents::Status::Unusable, {}, error };
}

}  // namespace

bool RenameWithoutReplacing(int dirFd, const std::string& from, const std::string& to)
{
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL means the no-replace flag is not supported here; any other failure is final.
    if (errno != EINVAL)
        return false;
    // File systems without the no-replace rename still refuse to link over a name.
    return ::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) == 0 && ::unlinkat(dirFd, from.c_str(), 0) == 0;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // A self-move leaves the descriptor open.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Reads up to the size fstat gives, and on in steps in case the file grew, never past the
// limit.
bool ReadAll(int fd, std::uint64_t limit, std::string& bytes)
{
    struct stat info {};
    // When fstat fails the size counts as 0, and the file is read in steps.
    const std::uint64_t size = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (size > limit) {
        errno = EFBIG;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // At the limit, a one-byte probe decides: end of file means success, any further byte
            // fails with EFBIG. A file of exactly the limit reads, and one byte more does not.
            if (bytes.size() >= limit) {
                char probe;
                const ssize_t more = ::read(fd, &probe, 1);
                if (more < 0 && errno == EINTR)
                    continue;
                if (more == 0)
                    break;
                errno = more < 0 ? errno : EFBIG;
                return false;
            }
            // The buffer grows by 64 KiB at a time, never beyond the limit.
            bytes.resize(std::min<std::uint64_t>(bytes.size() + 65536, limit));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Trimming to the bytes read covers a file that shrank after fstat.
    bytes.resize(got);
    return true;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A zero-byte write counts as out of space, so the loop cannot spin forever.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void ReportWarning(std::string_view text)
{
    std::fprintf(stderr, "pestrol: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string HiddenSibling(const std::string& path, std::string_view suffix)
{
    std::string name(1, '.');
    name += NameOf(path);
    name += suffix;
    return SiblingPath(path, name);
}

int OpenRegularAt(int dirFd, const std::string& name, int flags, bool create)
{
    // O_NONBLOCK keeps the open of a FIFO planted under the name from hanging; IsRegular then
    // refuses it.
    flags |= O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    if (create)
        flags |= O_CREAT | O_EXCL;
    const int fd = ::openat(dirFd, name.c_str(), flags, kSharedFileMode);
    if (fd < 0)
        return -1;
    struct stat info {};
    // fchmod sets the mode exactly, since the process umask may have cleared bits from the mode
    // given to openat.
    if (!IsRegular(fd, info) || (create && ::fchmod(fd, kSharedFileMode) != 0)) {
        // errno is kept across close, so the caller reports the real failure.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

bool TryLockFile(int fd, bool exclusive)
{
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait. The lock belongs to the open file description and covers the
    // whole file (zero length). It conflicts even with another descriptor opened by the same
    // process, and it is released when the last descriptor sharing it closes.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

ReportFileContents ReadReportFile(const std::string& path)
{
    const FileDescriptor file(OpenRegularAt(AT_FDCWD, path, O_RDONLY, false));
    if (file.Get() < 0) {
        // A name or folder that is not there reads as Missing; any other failure makes the file
        // Unusable.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        if (missing)
            return { ReportFileContents::Status::Missing, {}, SystemError("cannot open", path) };
        return Unusable(SystemError("cannot open", path));
    }
    ReportFileContents contents;
    try {
        if (!ReadAll(file.Get(), kMaxReportBytes, contents.bytes))
            return Unusable(SystemError(errno == EFBIG ? "will not read" : "cannot read", path));
        contents.status = ReportFileContents::Status::Read;
    } catch (const std::bad_alloc&) {
        // Growing the buffer can throw std::bad_alloc, which becomes an Unusable result.
        return Unusable("not enough memory to read " + path);
    }
    return contents;
}

bool ReplaceFileAt(int dirFd, const std::string& name, const std::string& temporary, std::string_view bytes,
    std::string& error)
{
    const int fd = OpenRegularAt(dirFd, temporary, O_WRONLY, true);
    if (fd < 0) {
        error = SystemError("cannot create", temporary);
        return false;
    }
    bool done = WriteTemporary(fd, bytes, temporary, error);
    // A close error is reported only when nothing failed before, so the first error is kept.
    if (::close(fd) != 0 && done) {
        error = SystemError("cannot close", temporary);
        done = false;
    }
    if (done && ::renameat(dirFd, temporary.c_str(), dirFd, name.c_str()) != 0) {
        error = SystemError("cannot replace", name);
        done = false;
    }
    // On any failure the temporary is removed and the target is left untouched.
    if (!done) {
        ::unlinkat(dirFd, temporary.c_str(), 0);
        return false;
    }
    ::fsync(dirFd);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error)
{
    const FileDescriptor folder = OpenFolderOf(path);
    if (folder.Get() < 0) {
        error = SystemError("cannot open the folder of", path);
        return false;
    }
    // The temporary goes in the target's own folder, so the rename stays within one file system.
    return ReplaceFileAt(folder.Get(), NameOf(path), NameOf(TemporaryName(path)), bytes, error);
}

void RemoveStaleTemporaries(const std::string& path)
{
    DIR* folder = ::opendir(FolderOf(path).c_str());
    if (folder == nullptr)
        return;
    const std::string prefix = TemporaryPrefix(path);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        // Only names made by TemporaryName for this path are removed.
        if (name.starts_with(prefix) && name.ends_with(kTemporarySuffix))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

std::optional<std::string> KeepAside(const std::string& path, std::string& error)
{
    // Tries "-1" through "-1000". A taken name moves on to the next number, and any other error
    // stops.
    for (int attempt = 1; attempt <= kAsideAttempts; ++attempt) {
        const std::string aside = AsideName(path, attempt);
        if (RenameWithoutReplacing(AT_FDCWD, path, aside)) {
            SyncFolder(path);
            return aside;
        }
        if (errno != EEXIST) {
            error = SystemError("cannot rename", path);
            return std::nullopt;
        }
    }
    error = "no free name beside " + path;
    return std::nullopt;
}

ReportFileLock::ReportFileLock(const std::string& path, std::chrono::milliseconds wait)
{
    const std::string lockPath = HiddenSibling(path, ".lock");
    // Creating the file comes first; when it already exists, the existing one is opened.
    m_fd = FileDescriptor(OpenRegularAt(AT_FDCWD, lockPath, O_RDWR, true));
    if (m_fd.Get() < 0 && errno == EEXIST)
        m_fd = FileDescriptor(OpenRegularAt(AT_FDCWD, lockPath, O_RDWR, false));
    // ELOOP comes from O_NOFOLLOW on a link, and EINVAL comes from IsRegular on something that is
    // not a regular file.
    if (m_fd.Get() < 0 && (errno == ELOOP || errno == EINVAL)) {
        // A link or anything else planted there locks nothing: a lock file takes its place.
        ::unlink(lockPath.c_str());
        m_fd = FileDescriptor(OpenRegularAt(AT_FDCWD, lockPath, O_RDWR, true));
    }
    if (m_fd.Get() < 0) {
        m_error = SystemError("cannot open", lockPath);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // At least one attempt is always made, so a wait of 0 tries once. Only busy or interrupted
    // attempts are retried, and only until the deadline.
    while (!(m_held = TryLockFile(m_fd.Get(), true)) && (errno == EAGAIN || errno == EACCES || errno == EINTR)
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kLockPoll);
    if (!m_held)
        m_error = SystemError("cannot lock", lockPath);
}

}  // namespace pestrol
