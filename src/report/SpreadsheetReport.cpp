/*
 * Numbers each row from m_nextSequence and keeps it in m_unsaved, whose last m_unflushed entries
 * have not reached the run's log; Flush appends that tail. Save flushes, then merges into the
 * report under its lock: it loads the file, setting a damaged one aside, reads every run's log,
 * uses the merge journal to work out what the report already holds, and writes the merge record
 * before the report. Merged then drops the rows that are no longer this run's to keep. SaveAs and
 * ReadWorksheet build the text with the unsaved rows without changing the report file.
 */
#include "report/SpreadsheetReport.h"

#include "platform/base/Utf8.h"
#include "report/MergePlan.h"
#include "report/PendingFolder.h"
#include "report/ReportText.h"
#include "report/Workbook.h"

#include <algorithm>
#include <filesystem>

namespace pestrol {

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // equivalent fails when either file is missing, so a target that does not exist yet is
    // compared by its normalised absolute path instead, making "a/../r.xls" match "r.xls".
    if (fs::equivalent(a, b, error))
        return true;
    return fs::absolute(a, error).lexically_normal() == fs::absolute(b, error).lexically_normal();
}

// The report under its lock: nullopt when it cannot be read safely (the reason in `error`)
// or a damaged one cannot be kept aside.
std::optional<LoadedWorkbook> LoadUnderLock(const std::string& path, std::string& error)
{
    LoadedWorkbook loaded = LoadWorkbook(path);
    if (loaded.status == ReportFileContents::Status::Unusable) {
        error = loaded.error;
        return std::nullopt;
    }
    if (!loaded.damaged)
        return loaded;
    // Writing over a damaged report is allowed only once it has been set aside; if that fails, the
    // load fails too.
    const auto aside = KeepAside(path, error);
    if (!aside)
        return std::nullopt;
    ReportWarning("the report file " + path + " cannot be used (" + loaded.error
        + "); it is kept as " + *aside + " and a new report is written in its place");
    return loaded;
}

// The fingerprint the merge record knows the report by: a damaged one was kept aside and
// the report starts anew.
ReportFingerprint FingerprintOfReport(const LoadedWorkbook& report)
{
    // A damaged report counts as an empty one, matching the new report written in its place.
    return FingerprintOf(report.damaged ? std::string_view() : std::string_view(report.original));
}

RunRows& RunOf(std::vector<RunRows>& runs, const std::string& runId)
{
    const auto found = std::find_if(runs.begin(), runs.end(), [&](const RunRows& run) { return run.runId == runId; });
    // The reference stays valid only while runs does not grow again.
    return found != runs.end() ? *found : runs.emplace_back(RunRows { runId, {}, {} });
}

}  // namespace

SpreadsheetReport::SpreadsheetReport(const std::wstring& path, const std::wstring& worksheetName)
    : m_path(path)
    , m_worksheetName(worksheetName)
    , m_log(ReportPath(path), NewRunId())
{
}

SpreadsheetReport::~SpreadsheetReport() = default;

void SpreadsheetReport::Add(std::optional<ReportRow> row)
{
    // Each record carries the worksheet name current when it was added, so a later
    // SetWorksheetName leaves earlier rows on their own sheet; empty rows take a sequence number
    // too.
    m_unsaved.push_back({ m_nextSequence++, m_worksheetName, std::move(row) });
    ++m_unflushed;
}

void SpreadsheetReport::AddRow(const std::wstring& label, const std::wstring& value, const std::wstring& type)
{
    Add(ReportRow { label, value, type });
}

void SpreadsheetReport::AddEmptyRow()
{
    Add(std::nullopt);
}

std::vector<PendingRecord> SpreadsheetReport::Unflushed() const
{
    // The tail of m_unsaved: with five unsaved rows and two unflushed, this yields records 4 and
    // 5.
    return { m_unsaved.end() - static_cast<std::ptrdiff_t>(m_unflushed), m_unsaved.end() };
}

bool SpreadsheetReport::Flush()
{
    if (m_unflushed == 0)
        return true;
    // On failure m_unflushed is kept, so the next Flush retries the same tail together with any
    // newer rows.
    if (!m_log.Append(Unflushed(), m_lastError))
        return false;
    m_unflushed = 0;
    return true;
}

SaveResult SpreadsheetReport::Save()
{
    // The flush result is not needed here: m_unflushed below shows whether the rows reached the
    // log.
    Flush();
    if (MergeInto(ReportPath(m_path), true))
        return SaveResult::Outcome::Saved;
    return m_unflushed == 0 ? SaveResult::Outcome::Pending : SaveResult::Outcome::KeepElsewhere;
}

bool SpreadsheetReport::SaveAs(const std::wstring& path)
{
    const std::string own = ReportPath(m_path);
    const std::string target = ReportPath(path);
    // An empty path or another spelling of the own file is an ordinary Save, and only Saved counts
    // as true.
    if (path.empty() || SameFile(target, own))
        return static_cast<bool>(Save());
    // The own file is read without its lock and left unchanged, as is m_unsaved.
    return WriteFileAtomically(target, WithUnsavedRows(LoadWorkbook(own)), m_lastError);
}

bool SpreadsheetReport::SaveRowsTo(const std::wstring& path)
{
    // Not the own file: only the unflushed tail is merged there, and the rows already in the log
    // stay for the own report.
    return MergeInto(ReportPath(path), false);
}

std::string SpreadsheetReport::WithUnsavedRows(const LoadedWorkbook& report) const
{
    std::string ignored;
    const auto workbook = WorkbookText::Scan(report.text, ignored);
    // Text the workbook scan cannot read is returned without this run's rows.
    if (!workbook)
        return report.text;
    const PendingFolder folder(ReportPath(m_path), false);
    std::vector<RunRows> own { { m_log.RunId(), OwnFrames(folder.ReadFrames(m_log.RunId()), m_unsaved), {} } };
    const MergedRuns merged = MergedIntoReport(folder.Journal(), FingerprintOfReport(report), report.Taken(), *workbook, own);
    own[0].records = NotYetMerged(m_unsaved, MergedOf(merged, m_log.RunId()));
    std::vector<SheetAddition> additions = Additions(*workbook, own);
    const std::string sheet = SheetNameAmong(m_worksheetName, workbook->SheetNames());
    // The pupil's worksheet is added empty when it is missing and there is nothing else to add.
    if (!workbook->HasSheet(sheet) && additions.empty())
        additions.push_back({ sheet, {} });
    return workbook->WithRows(additions);
}

std::optional<WorkbookSheet> SpreadsheetReport::ReadWorksheet() const
{
    std::string error;
    // Any read error simply gives nullopt.
    auto sheets = ReadWorkbook(WithUnsavedRows(LoadWorkbook(ReportPath(m_path))), error);
    if (!sheets)
        return std::nullopt;
    std::vector<std::string> names;
    for (const WorkbookSheet& sheet : *sheets)
        names.push_back(ToUtf8(sheet.name));
    const auto found = std::find(names.begin(), names.end(), SheetNameAmong(m_worksheetName, names));
    if (found == names.end())
        return std::nullopt;
    return std::move((*sheets)[static_cast<std::size_t>(found - names.begin())]);
}

bool SpreadsheetReport::MergeInto(const std::string& path, bool ownFile)
{
    const ReportFileLock lock(path);
    if (!lock.Held()) {
        m_lastError = lock.Error();
        // Without the lock, the save still counts when the journal shows that another run has
        // already merged every row of this one; m_lastError keeps the lock's reason even then.
        return ownFile && ReportHoldsEveryRow(path) && Merged(ownFile);
    }
    // Stale temporaries are removed only while the lock is held.
    RemoveStaleTemporaries(path);
    const std::optional<LoadedWorkbook> loaded = LoadUnderLock(path, m_lastError);
    return loaded && WriteMerged(path, *loaded, ownFile) && Merged(ownFile);
}

bool SpreadsheetReport::Merged(bool ownFile)
{
    if (ownFile) {
        m_log.Remove();
        m_unsaved.clear();
    } else {
        // Only the unflushed tail went to the other file; with five unsaved and two unflushed,
        // records 1 to 3 stay for the own report.
        m_unsaved.erase(m_unsaved.end() - static_cast<std::ptrdiff_t>(m_unflushed), m_unsaved.end());
    }
    m_unflushed = 0;
    return true;
}

bool SpreadsheetReport::WriteMerged(const std::string& path, const LoadedWorkbook& report, bool ownFile)
{
    const auto workbook = WorkbookText::Scan(report.text, m_lastError);
    if (!workbook)
        return false;
    PendingFolder folder(path, true);
    const std::string& ownRun = m_log.RunId();
    // Without the pending folder, only this run's rows are merged.
    std::vector<RunRows> runs = folder.Opened() ? folder.ReadRuns(ownRun) : std::vector<RunRows>();
    RunRows& own = RunOf(runs, ownRun);
    // When writing to another file, the own log's frames are left out, because they belong to the
    // own report.
    own.frames = ownFile ? OwnFrames(std::move(own.frames), m_unsaved) : std::vector<std::vector<PendingRecord>>();
    const ReportFingerprint before = FingerprintOfReport(report);
    const MergedRuns merged = MergedIntoReport(folder.Journal(), before, report.Taken(), *workbook, runs);
    for (RunRows& run : runs)
        run.records = NotYetMerged(FlatRecords(run.frames), MergedOf(merged, run.runId));
    // This run's own rows are those it holds, whatever its log holds.
    own.records = ownFile ? NotYetMerged(m_unsaved, MergedOf(merged, ownRun)) : Unflushed();

    std::vector<SheetAddition> additions = Additions(*workbook, runs);
    const std::string sheet = SheetNameAmong(m_worksheetName, workbook->SheetNames());
    if (ownFile && !workbook->HasSheet(sheet) && additions.empty())
        additions.push_back({ sheet, {} });
    // With nothing to add and an intact report, neither the record nor the file is written.
    if (!additions.empty() || report.damaged) {
        const std::string text = workbook->WithRows(additions);
        // Invariant 6: the record first, then the report.
        if (!folder.Record(before, merged, FingerprintOf(text), runs, ownRun, m_lastError)
            || !WriteFileAtomically(path, text, m_lastError))
            return false;
    }
    // Ended runs' logs go only after the record and the report are written.
    folder.RetireEndedRuns();
    return true;
}

bool SpreadsheetReport::ReportHoldsEveryRow(const std::string& path) const
{
    // Unflushed rows cannot be in any report yet, and an empty m_unsaved leaves nothing to prove;
    // back() below also needs at least one row.
    if (m_unflushed != 0 || m_unsaved.empty())
        return false;
    // The record first: a merge replaces it before the report, so a report newer than the
    // record read matches neither of its states and nothing is taken for merged.
    const PendingFolder folder(path, false);
    const ReportFileContents report = ReadReportFile(path);
    if (!folder.Opened() || report.status != ReportFileContents::Status::Read)
        return false;
    const ReportFingerprint fingerprint = FingerprintOf(report.bytes);
    // True only when the journal knows this exact report and its merged sequence for this run
    // reaches the last unsaved row: with rows 4 to 7 unsaved, the journal must show 7 or more.
    return folder.Journal().Knows(fingerprint)
        && MergedOf(folder.Journal().MergedInto(fingerprint), m_log.RunId()) >= m_unsaved.back().sequence;
}

}  // namespace pestrol
