#include "report/SpreadsheetReport.h"

#include "report/MergeJournal.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "report/WorkbookReader.h"
#include "report/WorkbookText.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace pestrol {

using namespace xercesc;

namespace {

// Between every two tags of the template stands this run; inside the workbook the runs
// are text nodes and are written back on every save.
constexpr std::string_view kRun = "\t\t\t\t\t\t\t ";

constexpr std::string_view kTemplateTags[] = {
    R"(<?xml version="1.0"?>)",
    R"(<?mso-application progid="Excel.Sheet"?>)",
    R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet")"
    R"( xmlns:o="urn:schemas-microsoft-com:office:office")"
    R"( xmlns:x="urn:schemas-microsoft-com:office:excel")"
    R"( xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet")"
    R"( xmlns:html="http://www.w3.org/TR/REC-html40">)",
    R"(<DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">)",
    R"(<Version>11.6360</Version>)",
    R"(</DocumentProperties>)",
    R"(<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">)",
    R"(<WindowHeight>10005</WindowHeight>)",
    R"(<WindowWidth>10005</WindowWidth>)",
    R"(<WindowTopX>120</WindowTopX>)",
    R"(<WindowTopY>135</WindowTopY>)",
    R"(<ProtectStructure>False</ProtectStructure>)",
    R"(<ProtectWindows>False</ProtectWindows>)",
    R"(</ExcelWorkbook>)",
    R"(<Styles>)",
    R"(<Style ss:ID="Default" ss:Name="Normal">)",
    R"(<Alignment ss:Vertical="Bottom"/>)",
    R"(<Borders/>)",
    R"(<Font ss:FontName="Arial Cyr" x:CharSet="204"/>)",
    R"(<Interior/>)",
    R"(<NumberFormat/>)",
    R"(<Protection/>)",
    R"(</Style>)",
    R"(<Style ss:ID="s21">)",
    R"(<NumberFormat ss:Format="Short Date"/>)",
    R"(</Style>)",
    R"(<Style ss:ID="s22">)",
    R"(<NumberFormat ss:Format="Short Time"/>)",
    R"(</Style>)",
    R"(</Styles>)",
    R"(</Workbook>)",
};

std::string TemplateText()
{
    std::string text(kTemplateTags[0]);
    for (std::string_view tag : std::span(kTemplateTags).subspan(1)) {
        text += kRun;
        text += tag;
    }
    return text;
}

using DocumentPtr = WorksheetDocument;

bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    return fs::absolute(a, error).lexically_normal() == fs::absolute(b, error).lexically_normal();
}

DocumentPtr Owned(DOMDocument* document)
{
    return DocumentPtr(document, [](DOMDocument* d) {
        if (d != nullptr)
            d->release();
    });
}

bool IsWorkbook(const DOMDocument* document)
{
    const DOMElement* root = document->getDocumentElement();
    return root != nullptr && std::u16string_view(root->getTagName()) == u"Workbook";
}

// The template as the serializer writes it: what a new report file starts from.
const std::string& NewReportText()
{
    static const std::string text = [] {
        std::string error, bytes;
        DocumentPtr document = Owned(ParseXml(TemplateText(), "EmptyXML", error));
        SerializeXml(*document, bytes, error);
        return bytes;
    }();
    return text;
}

// A file the scan does not take may still be XML in another encoding or layout: the parser
// reads it and the serializer writes it as the scan expects. Empty when it does not parse.
std::string Normalised(const std::string& bytes, const std::string& path, std::string& error)
{
    DocumentPtr document = Owned(ParseXml(bytes, path, error));
    if (document && !IsWorkbook(document.get()))
        error = "its root element is not Workbook";
    std::string text;
    if (!document || !IsWorkbook(document.get()) || !SerializeXml(*document, text, error))
        return {};
    return text;
}

// A report file as it stands: its bytes, and text the scan takes (the file's own bytes
// whenever it can).
struct LoadedReport {
    ReportFileContents::Status status = ReportFileContents::Status::Missing;
    std::string original;
    std::string text;
    bool damaged = false;
    std::string error;
};

// Whether the report's own bytes were read and taken, so that its rows can tell what it holds.
bool IsRead(const LoadedReport& loaded)
{
    return loaded.status == ReportFileContents::Status::Read && !loaded.damaged;
}

LoadedReport LoadReport(const std::string& path)
{
    ReportFileContents contents = ReadReportFile(path);
    LoadedReport loaded { contents.status, std::move(contents.bytes), {}, false, contents.error };
    if (loaded.status != ReportFileContents::Status::Read) {
        loaded.text = NewReportText();
        return loaded;
    }
    if (WorkbookText::Scan(loaded.original, loaded.error)) {
        loaded.text = loaded.original;
        return loaded;
    }
    loaded.text = Normalised(loaded.original, path, loaded.error);
    std::string ignored;
    if (loaded.text.empty() || !WorkbookText::Scan(loaded.text, ignored)) {
        loaded.damaged = true;
        loaded.text = NewReportText();
    }
    return loaded;
}

// One run's rows: as its pending file holds them, and those the report does not hold yet,
// in the order they were added.
struct RunRows {
    std::string runId;
    std::vector<std::vector<PendingRecord>> frames;
    std::vector<PendingRecord> records;
};

// This run's rows as frames: those its pending file holds, then the rows not flushed yet.
std::vector<std::vector<PendingRecord>> OwnFrames(
    std::vector<std::vector<PendingRecord>> frames, const std::vector<PendingRecord>& unsaved)
{
    const std::uint64_t flushed = frames.empty() || frames.back().empty() ? 0 : frames.back().back().sequence;
    std::vector<PendingRecord> rest;
    std::copy_if(unsaved.begin(), unsaved.end(), std::back_inserter(rest),
        [&](const PendingRecord& record) { return record.sequence > flushed; });
    if (!rest.empty())
        frames.push_back(std::move(rest));
    return frames;
}

// Where the rows stand in the worksheet's rows at or after `from`, one after the other; npos
// when they do not.
std::size_t Find(const std::vector<std::optional<ReportRow>>& sheet,
    const std::vector<std::optional<ReportRow>>& rows, std::size_t from)
{
    const auto found = std::search(sheet.begin() + static_cast<std::ptrdiff_t>(std::min(from, sheet.size())),
        sheet.end(), rows.begin(), rows.end());
    return found == sheet.end() && !rows.empty() ? std::string::npos : static_cast<std::size_t>(found - sheet.begin());
}

// A row as the report's text holds it once written.
std::optional<ReportRow> AsWritten(const std::optional<ReportRow>& row)
{
    if (!row)
        return std::nullopt;
    return ReportRow { ReportText(row->label), ReportText(row->value), ReportText(row->type) };
}

// How far the report holds a run's rows when no record can say: a merge takes a run's
// frames whole and puts each worksheet's part of them below its last rows, so the frames
// are looked for in order, each whole and below where the one before it was found.
std::uint64_t MergedByTheReport(const WorkbookText& workbook, const std::vector<std::vector<PendingRecord>>& frames,
    std::map<std::size_t, std::vector<std::optional<ReportRow>>>& sheets)
{
    const std::vector<std::string> names = workbook.SheetNames();
    std::map<std::size_t, std::size_t> below;
    std::uint64_t merged = 0;
    for (const auto& frame : frames) {
        std::map<std::size_t, std::vector<std::optional<ReportRow>>> parts;
        for (const PendingRecord& record : frame) {
            const auto name = std::find(names.begin(), names.end(), SheetNameAmong(record.pupilName, names));
            if (name == names.end())
                return merged;
            parts[static_cast<std::size_t>(name - names.begin())].push_back(AsWritten(record.row));
        }
        std::map<std::size_t, std::size_t> next = below;
        for (const auto& [sheet, rows] : parts) {
            if (!sheets.contains(sheet))
                sheets[sheet] = ReadWorksheetRows(workbook.SheetText(sheet));
            const std::size_t at = Find(sheets[sheet], rows, below[sheet]);
            if (at == std::string::npos)
                return merged;
            next[sheet] = at + rows.size();
        }
        below = std::move(next);
        for (const PendingRecord& record : frame)
            merged = std::max(merged, record.sequence);
    }
    return merged;
}

std::vector<PendingRecord> Records(const std::vector<std::vector<PendingRecord>>& frames)
{
    std::vector<PendingRecord> records;
    for (const auto& frame : frames)
        records.insert(records.end(), frame.begin(), frame.end());
    return records;
}

std::vector<PendingRecord> NotYetMerged(const std::vector<PendingRecord>& records, std::uint64_t merged)
{
    std::vector<PendingRecord> left;
    for (const auto& record : records) {
        if (record.sequence > merged)
            left.push_back(record);
    }
    return left;
}

// Groups the runs' rows by worksheet, in the order the worksheets are first named; each
// pupil's name goes to the worksheet the naming rules give it among those already there.
std::vector<SheetAddition> Additions(const WorkbookText& workbook, const std::vector<RunRows>& runs)
{
    std::vector<std::string> names = workbook.SheetNames();
    std::vector<SheetAddition> additions;
    for (const RunRows& run : runs) {
        for (const PendingRecord& record : run.records) {
            const std::string sheet = SheetNameAmong(record.pupilName, names);
            auto found = std::find_if(additions.begin(), additions.end(),
                [&](const SheetAddition& a) { return a.sheetName == sheet; });
            if (found == additions.end()) {
                if (!workbook.HasSheet(sheet))
                    names.push_back(sheet);
                additions.push_back({ sheet, {} });
                found = std::prev(additions.end());
            }
            found->rows.push_back(record.row);
        }
    }
    return additions;
}

// An open descriptor, closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : fd_(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string ReadPendingFile(int fd)
{
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while (bytes.size() < kMaxReportBytes && ((n = ::read(fd, buffer, sizeof buffer)) > 0
               || (n < 0 && errno == EINTR)))
        bytes.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return bytes;
}

std::uint64_t MergedOf(const MergedRuns& merged, const std::string& runId)
{
    const auto found = merged.find(runId);
    return found == merged.end() ? 0 : found->second;
}

// What the report holds of each run: the record says when it knows the report; otherwise
// the report's own rows do.
MergedRuns MergedOfRuns(const MergeJournal& journal, const ReportFingerprint& report, bool reportRead,
    const WorkbookText& workbook, const std::vector<RunRows>& runs)
{
    MergedRuns merged = journal.MergedInto(report);
    if (reportRead && !journal.Knows(report)) {
        std::map<std::size_t, std::vector<std::optional<ReportRow>>> sheets;
        for (const RunRows& run : runs)
            merged[run.runId] = MergedByTheReport(workbook, run.frames, sheets);
    }
    return merged;
}

// The report under its lock: nullopt when it cannot be read safely (the reason in `error`)
// or a damaged one cannot be kept aside.
std::optional<LoadedReport> LoadUnderLock(const std::string& path, std::string& error)
{
    LoadedReport loaded = LoadReport(path);
    if (loaded.status == ReportFileContents::Status::Unusable) {
        error = loaded.error;
        return std::nullopt;
    }
    if (!loaded.damaged)
        return loaded;
    const auto aside = KeepAside(path, error);
    if (!aside)
        return std::nullopt;
    ReportWarning("the report file " + path + " cannot be used (" + loaded.error
        + "); it is kept as " + *aside + " and a new report is written in its place");
    return loaded;
}

}  // namespace

// One merge into a report file under its lock: the other runs' pending files in the
// folder, read with a lock that tells whether their run has ended.
class SpreadsheetReport::Merge {
public:
    Merge(const std::string& path, int folder)
        : path_(path)
        , folder_(folder)
    {
    }

    // Every run's pending file, by name, read whole; notes which other runs have ended. A
    // file that does not read whole was not written by a run of ours as it is: what reads is
    // merged, and once its run has ended it is kept aside for a person to look at.
    std::vector<RunRows> Runs(const std::string& ownRunId)
    {
        std::vector<RunRows> runs;
        for (const std::string& name : PendingFileNames()) {
            const std::string runId = name.substr(0, name.size() - kPendingSuffix.size());
            present_.insert(runId);
            int fd = OpenRegularAt(folder_.Get(), name, O_RDWR, false);
            if (fd < 0)
                fd = OpenRegularAt(folder_.Get(), name, O_RDONLY, false);
            if (fd < 0)
                continue;
            FileDescriptor file(fd);
            PendingFile pending = DecodePendingFile(ReadPendingFile(fd));
            if (runId != ownRunId && TryLockFile(fd, true))
                (pending.damaged ? damaged_ : ended_).push_back({ name, std::move(file) });
            runs.push_back({ runId, std::move(pending.frames), {} });
        }
        return runs;
    }

    // The merged state after these rows, without the runs whose files went in an earlier
    // merge: they can bring nothing more.
    MergedRuns After(MergedRuns merged, const std::vector<RunRows>& runs,
        const std::string& ownRunId) const
    {
        for (const RunRows& run : runs) {
            for (const PendingRecord& record : run.records)
                merged[run.runId] = std::max(merged[run.runId], record.sequence);
        }
        std::erase_if(merged, [&](const auto& entry) {
            return entry.first != ownRunId && !present_.contains(entry.first);
        });
        return merged;
    }

    void RemoveEndedRuns()
    {
        for (const auto& [name, file] : ended_)
            ::unlinkat(folder_.Get(), name.c_str(), 0);
        for (const auto& [name, file] : damaged_) {
            const std::string aside = name + ".damaged";
            if (::renameat2(folder_.Get(), name.c_str(), folder_.Get(), aside.c_str(), RENAME_NOREPLACE) == 0)
                ReportWarning("the pending rows file " + name + " beside " + path_
                    + " does not read whole; what reads is merged, and it is kept as " + aside);
        }
        if (!ended_.empty() || !damaged_.empty())
            ::fsync(folder_.Get());
    }

    int Folder() const { return folder_.Get(); }

private:
    std::vector<std::string> PendingFileNames() const
    {
        std::vector<std::string> names;
        const int copy = ::dup(folder_.Get());
        DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (listing == nullptr)
            return names;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (!name.starts_with('.') && name.ends_with(kPendingSuffix))
                names.emplace_back(name);
        }
        ::closedir(listing);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string path_;
    FileDescriptor folder_;
    std::set<std::string> present_;
    std::vector<std::pair<std::string, FileDescriptor>> ended_;
    std::vector<std::pair<std::string, FileDescriptor>> damaged_;
};

SpreadsheetReport::SpreadsheetReport(const std::wstring& path, const std::wstring& worksheetName)
    : path_(path)
    , worksheetName_(worksheetName)
    , pending_(ReportPath(path), NewRunId())
{
}

SpreadsheetReport::~SpreadsheetReport() = default;

void SpreadsheetReport::Add(std::optional<ReportRow> row)
{
    unsaved_.push_back({ nextSequence_++, worksheetName_, std::move(row) });
    ++unflushed_;
}

void SpreadsheetReport::AddRow(
    const std::wstring& label, const std::wstring& value, const std::wstring& type)
{
    Add(ReportRow { label, value, type });
}

void SpreadsheetReport::AddEmptyRow()
{
    Add(std::nullopt);
}

bool SpreadsheetReport::Flush()
{
    if (unflushed_ == 0)
        return true;
    const std::vector<PendingRecord> fresh(unsaved_.end() - static_cast<std::ptrdiff_t>(unflushed_), unsaved_.end());
    if (!pending_.Append(fresh, lastError_))
        return false;
    unflushed_ = 0;
    return true;
}

bool SpreadsheetReport::Save(const std::wstring& path)
{
    const std::string own = ReportPath(path_);
    if (path.empty() || SameFile(ReportPath(path), own))
        return MergeInto(own, true);
    const std::string target = ReportPath(path);
    LoadedReport loaded = LoadReport(own);
    const std::string text = WithUnsavedRows(loaded.original, loaded.text, IsRead(loaded));
    return WriteFileAtomically(target, text, lastError_);
}

bool SpreadsheetReport::SaveRowsTo(const std::wstring& path)
{
    return MergeInto(ReportPath(path), false);
}

std::string SpreadsheetReport::WithUnsavedRows(const std::string& original, const std::string& text, bool reportRead) const
{
    std::string ignored;
    const auto workbook = WorkbookText::Scan(text, ignored);
    if (!workbook)
        return text;
    const std::string own = ReportPath(path_);
    Merge merge(own, OpenPendingFolder(own, false));
    const MergeJournal journal = merge.Folder() >= 0 ? MergeJournal::Load(merge.Folder()) : MergeJournal();
    std::vector<RunRows> runs = merge.Folder() >= 0 ? merge.Runs(pending_.RunId()) : std::vector<RunRows>();
    std::erase_if(runs, [&](const RunRows& run) { return run.runId != pending_.RunId(); });
    if (runs.empty())
        runs.push_back({ pending_.RunId(), {}, {} });
    runs[0].frames = OwnFrames(std::move(runs[0].frames), unsaved_);
    const MergedRuns merged = MergedOfRuns(journal, FingerprintOf(original), reportRead, *workbook, runs);
    runs[0].records = NotYetMerged(unsaved_, MergedOf(merged, pending_.RunId()));
    std::vector<SheetAddition> additions = Additions(*workbook, runs);
    const std::string sheet = SheetNameAmong(worksheetName_, workbook->SheetNames());
    if (!workbook->HasSheet(sheet) && additions.empty())
        additions.push_back({ sheet, {} });
    return workbook->WithRows(additions);
}

WorksheetDocument SpreadsheetReport::ReadWorksheet() const
{
    LoadedReport loaded = LoadReport(ReportPath(path_));
    const std::string text = WithUnsavedRows(loaded.original, loaded.text, IsRead(loaded));
    std::string error;
    const auto workbook = WorkbookText::Scan(text, error);
    if (!workbook)
        return Owned(nullptr);
    const std::string_view sheet
        = workbook->SheetText(SheetNameAmong(worksheetName_, workbook->SheetNames()));
    if (sheet.empty())
        return Owned(nullptr);
    return Owned(ParseXml(sheet, "worksheet", error));
}

bool SpreadsheetReport::MergeInto(const std::string& path, bool ownFile)
{
    if (ownFile)
        Flush();
    const ReportFileLock lock(path);
    if (!lock.Held()) {
        lastError_ = lock.Error();
        if (!ownFile || !ReportHoldsEveryRow(path))
            return false;
    } else {
        RemoveStaleTemporaries(path);
        const std::optional<LoadedReport> loaded = LoadUnderLock(path, lastError_);
        if (!loaded
            || !WriteMerged(path, loaded->text, FingerprintOf(loaded->damaged ? std::string() : loaded->original),
                loaded->damaged, IsRead(*loaded), ownFile))
            return false;
    }
    if (ownFile) {
        pending_.Remove();
        unsaved_.clear();
    } else {
        unsaved_.erase(unsaved_.end() - static_cast<std::ptrdiff_t>(unflushed_), unsaved_.end());
    }
    unflushed_ = 0;
    return true;
}

bool SpreadsheetReport::ReportHoldsEveryRow(const std::string& path) const
{
    if (unflushed_ != 0 || unsaved_.empty())
        return false;
    const int folder = OpenPendingFolder(path, false);
    if (folder < 0)
        return false;
    // The record first: a merge writes it before the report, so a report newer than the
    // record read matches neither of its states and nothing is taken for merged.
    const MergeJournal journal = MergeJournal::Load(folder);
    ::close(folder);
    const ReportFileContents report = ReadReportFile(path);
    if (report.status != ReportFileContents::Status::Read)
        return false;
    const ReportFingerprint fingerprint = FingerprintOf(report.bytes);
    return journal.Knows(fingerprint)
        && MergedOf(journal.MergedInto(fingerprint), pending_.RunId()) >= unsaved_.back().sequence;
}

bool SpreadsheetReport::WriteMerged(const std::string& path, const std::string& current,
    const ReportFingerprint& before, bool damaged, bool reportRead, bool ownFile)
{
    const auto workbook = WorkbookText::Scan(current, lastError_);
    if (!workbook)
        return false;
    Merge merge(path, OpenPendingFolder(path, true));
    const MergeJournal journal = merge.Folder() >= 0 ? MergeJournal::Load(merge.Folder()) : MergeJournal();
    const std::string& ownRun = pending_.RunId();
    std::vector<RunRows> runs = merge.Folder() >= 0 ? merge.Runs(ownRun) : std::vector<RunRows>();
    auto own = std::find_if(runs.begin(), runs.end(), [&](const RunRows& run) { return run.runId == ownRun; });
    if (own == runs.end())
        own = runs.insert(runs.end(), { ownRun, {}, {} });
    own->frames = ownFile ? OwnFrames(std::move(own->frames), unsaved_) : std::vector<std::vector<PendingRecord>>();
    const MergedRuns merged = MergedOfRuns(journal, before, reportRead, *workbook, runs);
    for (RunRows& run : runs)
        run.records = NotYetMerged(Records(run.frames), MergedOf(merged, run.runId));
    if (ownFile)
        own->records = NotYetMerged(unsaved_, MergedOf(merged, ownRun));
    else
        own->records.assign(unsaved_.end() - static_cast<std::ptrdiff_t>(unflushed_), unsaved_.end());

    std::vector<SheetAddition> additions = Additions(*workbook, runs);
    const std::string sheet = SheetNameAmong(worksheetName_, workbook->SheetNames());
    if (ownFile && !workbook->HasSheet(sheet) && additions.empty())
        additions.push_back({ sheet, {} });
    if (!additions.empty() || damaged) {
        const std::string text = workbook->WithRows(additions);
        MergeJournal next = journal;
        const bool recorded = merge.Folder() < 0
            || next.Commit(merge.Folder(), before, merged, FingerprintOf(text),
                merge.After(merged, runs, ownRun), lastError_);
        if (!recorded || !WriteFileAtomically(path, text, lastError_))
            return false;
    }
    merge.RemoveEndedRuns();
    return true;
}

}  // namespace pestrol
