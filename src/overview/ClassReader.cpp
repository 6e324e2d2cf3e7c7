#include "overview/ClassReader.h"

#include "overview/ReportSnapshot.h"
#include "overview/SheetAttempts.h"
#include "platform/base/Utf8.h"
#include "report/MergeJournal.h"
#include "report/MergePlan.h"
#include "report/PendingFolder.h"
#include "report/PendingFrames.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "report/RunLog.h"
#include "report/WorkbookReader.h"
#include "report/WorkbookText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <malloc.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pestrol {
namespace {

// A report replaced again and again while it is read is taken as read after this many tries.
constexpr int kReadTries = 8;

FileStamp StampOfInfo(const struct stat& info)
{
    return { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, true };
}

// Whether the run that writes the file still lives: it holds a lock on it. Asked without
// taking a lock, so that a merge never finds the file held by the overview.
bool RunAlive(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// One run's pending file as it is now: its whole frames, whether it is damaged, whether the
// run still writes it.
struct RunFile {
    RunRows rows;
    bool damaged = false;
    bool alive = false;
};

std::optional<RunFile> ReadRunFile(int folder, const std::string& name)
{
    const FileDescriptor file(OpenRegularAt(folder, name, O_RDONLY, false));
    if (file.Get() < 0)
        return std::nullopt;
    PendingFile decoded = ReadPendingFile(file.Get());
    RunFile run { { name.substr(0, name.size() - kPendingSuffix.size()), std::move(decoded.frames), {} },
        decoded.damaged, RunAlive(file.Get()) };
    run.rows.records = FlatRecords(run.rows.frames);
    return run;
}

}  // namespace

namespace {

class ReportReading {
public:
    ReportReading(const std::string& path, const CivilDate& today, ClassData& data)
        : m_path(path)
        , m_source(FromUtf8(path))
        , m_today(today)
        , m_data(data)
    {
    }

    // The report, the merge record and the pending rows as one state. A merge replaces the
    // report after its record and removes a pending file only once the report on the disk
    // holds its rows: while the report stays the same file, the record read beside it still
    // knows it and every pending row it lacks is still there. A report replaced meanwhile may
    // have been read against a later record or pending files already removed: read again.
    void Read(std::unique_ptr<ReportSnapshot>& snapshot)
    {
        for (int i = 1;; ++i) {
            const FileStamp stamp = StampOf(m_path);
            ClassData data;
            ReadOnce(stamp, snapshot, data);
            if (StampOf(m_path) == stamp) {
                snapshot->steady = data;
                Keep(std::move(data));
                return;
            }
            if (i == kReadTries) {
                // The last steady reading is shown until the next refresh, which reads again.
                if (snapshot->steady) {
                    Keep(ClassData(*snapshot->steady));
                    return;
                }
                Keep(std::move(data));
                m_data.problems.push_back({ m_source, L"файл всё время заменяется: показано прочитанное последним" });
                return;
            }
            m_sheetIndex.clear();
            m_pupilSheet.clear();
        }
    }

private:
    void ReadOnce(const FileStamp& stamp, std::unique_ptr<ReportSnapshot>& snapshot, ClassData& data)
    {
        const bool readNow = snapshot == nullptr || snapshot->stamp != stamp;
        if (readNow) {
            auto read = std::make_unique<ReportSnapshot>();
            read->stamp = stamp;
            if (snapshot != nullptr)
                read->steady = std::move(snapshot->steady);
            snapshot = std::move(read);
            snapshot->Read(m_path, m_source, m_today);
        }
        for (const std::wstring& problem : snapshot->problems)
            data.problems.push_back({ m_source, problem });
        m_sheets = snapshot->sheets;
        for (std::size_t i = 0; i < m_sheets.size(); ++i)
            m_sheetIndex[m_sheets[i].name] = i;
        AddPendingRows(*snapshot, data);
        for (SheetRowsSoFar& sheet : m_sheets)
            AddSheet(std::move(sheet), data);
        CapProblems(data.problems, 0, snapshot->problemsLeftOut, m_source);
        if (readNow) {
            // The report's text and rows are gone again: give their pages back.
            ::malloc_trim(0);
        }
    }

    void Keep(ClassData&& data)
    {
        m_data.attempts.insert(m_data.attempts.end(), std::make_move_iterator(data.attempts.begin()),
            std::make_move_iterator(data.attempts.end()));
        m_data.problems.insert(m_data.problems.end(), std::make_move_iterator(data.problems.begin()),
            std::make_move_iterator(data.problems.end()));
    }

    SheetRowsSoFar& SheetFor(const std::wstring& pupil)
    {
        const auto known = m_pupilSheet.find(pupil);
        if (known != m_pupilSheet.end())
            return m_sheets[known->second];
        std::vector<std::string> names;
        for (const SheetRowsSoFar& sheet : m_sheets)
            names.push_back(ToUtf8(sheet.name));
        const std::wstring name = FromUtf8(SheetNameAmong(pupil, names));
        auto [found, added] = m_sheetIndex.try_emplace(name, m_sheets.size());
        if (added) {
            m_sheets.emplace_back();
            m_sheets.back().name = name;
        }
        m_pupilSheet[pupil] = found->second;
        return m_sheets[found->second];
    }

    // The rows of every run that the report does not hold yet, below the worksheet's rows,
    // where the next merge will put them; a row a merge has taken meanwhile is not read
    // twice. What the report holds is the merge's own answer (RunLog.h): the merge record's
    // when it knows the report, the report's rows otherwise.
    void AddPendingRows(const ReportSnapshot& snapshot, ClassData& data)
    {
        const FileDescriptor folder = OpenPendingFolder(m_path, false);
        if (folder.Get() < 0)
            return;
        std::vector<RunFile> runs;
        for (const std::string& name : PendingFileNames(folder.Get(), kPendingSuffix))
            if (auto run = ReadRunFile(folder.Get(), name))
                runs.push_back(std::move(*run));
        const MergedRuns merged = MergedRunsOf(MergeJournal::Load(folder.Get()), snapshot, runs);
        for (const RunFile& run : runs) {
            if (run.damaged)
                data.problems.push_back({ m_source, L"файл строк " + FromUtf8(run.rows.runId) + L" повреждён: прочитаны его целые части" });
            const std::uint64_t mergedUpTo = MergedOf(merged, run.rows.runId);
            for (const PendingRecord& record : run.rows.records) {
                SheetRowsSoFar& sheet = SheetFor(record.pupilName);
                // A living run's attempt stays under way when a merge has taken its rows.
                sheet.live = sheet.live || run.alive;
                if (record.sequence > mergedUpTo)
                    sheet.rows.push_back(record.row);
            }
        }
    }

    // The rows' hashes mostly tell that no run's rows are in the report; only a run that may
    // be is looked for in the report's text.
    MergedRuns MergedRunsOf(const MergeJournal& journal, const ReportSnapshot& snapshot, const std::vector<RunFile>& runs)
    {
        const ReportFingerprint& report = snapshot.fingerprint;
        if (journal.Knows(report) || runs.empty() || !snapshot.workbook)
            return journal.MergedInto(report);
        std::vector<RunRows> rows;
        for (const RunFile& run : runs)
            rows.push_back(run.rows);
        if (snapshot.hashes) {
            MergedRuns merged = MergedIntoReportByHashes(journal, report, *snapshot.hashes, rows);
            const auto none = [&](const RunRows& run) { return MergedOf(merged, run.runId) == 0; };
            if (std::all_of(rows.begin(), rows.end(), none))
                return merged;
        }
        // A report the record does not know (changed by hand, the record lost): the runs'
        // frames are looked for in its text.
        const std::string text = ReadReportFile(m_path).bytes;
        std::string error;
        const auto workbook = WorkbookText::Scan(text, error);
        if (!workbook || FingerprintOf(text) != report)
            return journal.MergedInto(report);
        return MergedIntoReport(journal, report, true, *workbook, rows);
    }

    void AddSheet(SheetRowsSoFar&& rows, ClassData& data)
    {
        ClassData& settled = rows.settled;
        std::move(settled.attempts.begin(), settled.attempts.end(), std::back_inserter(data.attempts));
        std::move(settled.problems.begin(), settled.problems.end(), std::back_inserter(data.problems));
        WorkbookSheet sheet { rows.name, {}, GroupAttempts(std::move(rows.rows)) };
        for (WorkbookAttempt& attempt : sheet.attempts) {
            const bool pending = attempt.firstRow >= rows.reportRows;
            attempt.firstRow += rows.firstRow + (pending ? rows.rowsLeftOut : 0);
        }
        AddSheetAttempts(m_source, sheet, m_today, rows.live, data);
    }

    const std::string& m_path;
    std::wstring m_source;
    const CivilDate& m_today;
    ClassData& m_data;
    std::vector<SheetRowsSoFar> m_sheets;
    std::map<std::wstring, std::size_t> m_sheetIndex;  // by worksheet name
    std::map<std::wstring, std::size_t> m_pupilSheet;  // by the pupil's typed name
};

}  // namespace

FileStamp StampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return StampOfInfo(info);
}

std::optional<std::wstring> ForeignFormat(std::string_view bytes)
{
    const std::wstring howTo = L": откройте его в LibreOffice Calc или Excel и сохраните как "
                               L"«Таблица XML 2003» (XML Spreadsheet 2003, .xls)";
    if (bytes.starts_with("\xD0\xCF\x11\xE0"))
        return L"файл сохранён в двоичном формате Excel 97–2003" + howTo;
    if (bytes.starts_with("PK"))
        return L"файл сохранён в формате .xlsx или .ods (архив)" + howTo;
    return std::nullopt;
}

ClassReader::ClassReader(std::vector<std::string> reportPaths)
    : m_paths(std::move(reportPaths))
    , m_snapshots(m_paths.size())
{
}

ClassReader::~ClassReader() = default;

std::vector<FileStamp> ClassReader::Stamps() const
{
    std::vector<FileStamp> stamps;
    for (const std::string& path : m_paths) {
        stamps.push_back(StampOf(path));
        const FileDescriptor folder = OpenPendingFolder(path, false);
        if (folder.Get() < 0)
            continue;
        for (const std::string& name : PendingFileNames(folder.Get(), kPendingSuffix)) {
            struct stat info {};
            if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                stamps.push_back(StampOfInfo(info));
        }
    }
    return stamps;
}

bool ClassReader::Refresh(const CivilDate& today)
{
    // The stamps kept are those from before the reading, so that rows appended or a report
    // replaced meanwhile make the next refresh read again.
    std::vector<FileStamp> before = Stamps();
    if (m_read && before == m_stamps)
        return false;
    ClassData data;
    for (std::size_t r = 0; r < m_paths.size(); ++r)
        ReportReading(m_paths[r], today, data).Read(m_snapshots[r]);
    m_data = std::move(data);
    m_stamps = std::move(before);
    m_read = true;
    return true;
}

}  // namespace pestrol
