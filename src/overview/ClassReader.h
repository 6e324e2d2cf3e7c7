#pragma once

// The overview's reading of the shared folder: report files and the pending rows of the
// runs that have not been merged into them, as one class list by pupil name. It only
// reads: nothing is written or created, and no lock is taken that a pupil's save could
// wait for.

#include "overview/ClassAttempt.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// Enough of a file's state to tell that it changed: a replaced file has another inode, an
// appended one another size or time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool exists = false;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// What a report saved again by another spreadsheet program is, said in Russian with how to
// save it back; nullopt for anything else.
std::optional<std::wstring> ForeignFormat(std::string_view bytes);

struct ReportSnapshot;

class ClassReader {
public:
    explicit ClassReader(std::vector<std::string> reportPaths);
    ~ClassReader();
    ClassReader(const ClassReader&) = delete;
    ClassReader& operator=(const ClassReader&) = delete;

    // Reads again when any file changed since the last reading (the first call always
    // reads); false when nothing changed, which costs a few stat calls. A report that stayed
    // the same is not read again, only the pending rows beside it (ReportSnapshot.h).
    bool Refresh(const CivilDate& today);

    const ClassData& Data() const { return m_data; }

private:
    std::vector<FileStamp> Stamps() const;

    std::vector<std::string> m_paths;
    std::vector<std::unique_ptr<ReportSnapshot>> m_snapshots;  // per report, as last read
    std::vector<FileStamp> m_stamps;
    bool m_read = false;
    ClassData m_data;
};

}  // namespace pestrol
