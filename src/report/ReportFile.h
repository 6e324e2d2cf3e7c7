#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pestrol {

// The file operations that the run log, the workbook and the merge share, on UTF-8 paths.
// None of them throws; failures come back with the system's reason in `error` or errno.
//
// The report's folder may be shared by every pupil's account and writable by all of them,
// so nothing found there is trusted: no link is followed, only regular files are read, and
// reads are bounded. Files made here are readable and writable by the group whatever the
// umask, so that the teacher's and the other pupils' accounts can use them.

// Tells whoever runs the program, on stderr, what became of a report file; the pupil is
// never bothered with it.
void ReportWarning(std::string_view text);

// Files larger than this are not read: a year of a whole class is about a tenth of it.
constexpr std::uint64_t kMaxReportBytes = 128u << 20;

struct ReportFileContents {
    // Missing: there is no file. Unusable: there is something that cannot be read safely
    // (a link, a FIFO, a device, an oversized file, an I/O or permission error); it is left
    // as it is. Read: its bytes are here.
    enum class Status { Read, Missing, Unusable };
    Status status = Status::Missing;
    std::string bytes;
    std::string error;
};

ReportFileContents ReadReportFile(const std::string& path);

// An open descriptor, closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Reads an open file to its end, at most `limit` bytes: false with errno set (EFBIG past the
// limit) when it cannot. Interrupted reads go on.
bool ReadAll(int fd, std::uint64_t limit, std::string& bytes);
// Writes all the bytes, going on after interrupted and short writes; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

// Writes the temporary file `temporary` in the folder, flushes it to the disk, renames it
// over `name` and flushes the folder: readers, a crash or a full disk see the old file or
// the new one, never a part. The temporary file is removed when anything fails.
bool ReplaceFileAt(int dirFd, const std::string& name, const std::string& temporary, std::string_view bytes,
    std::string& error);
// The same for a path, with a temporary name of its own beside it.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// Removes the temporary files that saves of this file left when they were killed. Only for
// the holder of the file's lock: no save can be running then.
void RemoveStaleTemporaries(const std::string& path);

// Renames the file to a free name beside it ("name.unreadable-1.xls", "-2", …) without
// replacing anything there, and answers the new name.
std::optional<std::string> KeepAside(const std::string& path, std::string& error);

// Opens a file in the folder `dirFd` without following links, creating it exclusively when
// `create` is set (then it gets mode 0664); anything but a regular file is refused. Answers
// the descriptor or -1 with errno set.
int OpenRegularAt(int dirFd, const std::string& name, int flags, bool create);
// Renames within a folder, failing with EEXIST rather than replacing a file of that name.
bool RenameWithoutReplacing(int dirFd, const std::string& from, const std::string& to);

// ".name" followed by the suffix, beside the file: out of the teacher's sight.
std::string HiddenSibling(const std::string& path, std::string_view suffix);

// Tries a lock on the whole open file without waiting: exclusive or shared.
bool TryLockFile(int fd, bool exclusive);

// An exclusive lock on the report file, held by a lock file beside it (".name.lock"), so
// that programs on this machine or on a network share take turns at updating the file.
// The lock file stays: removing it would let two programs lock different files.
class ReportFileLock {
public:
    static constexpr auto kDefaultWait = std::chrono::seconds(2);

    explicit ReportFileLock(const std::string& path,
        std::chrono::milliseconds wait = kDefaultWait);
    ReportFileLock(const ReportFileLock&) = delete;
    ReportFileLock& operator=(const ReportFileLock&) = delete;

    // False when the lock file could not be opened or the lock was not granted in time.
    bool Held() const { return m_held; }
    // False when the lock file could not be opened or made: the folder cannot be written.
    bool Opened() const { return m_fd.Get() >= 0; }
    const std::string& Error() const { return m_error; }

private:
    FileDescriptor m_fd;
    bool m_held = false;
    std::string m_error;
};

}  // namespace pestrol
