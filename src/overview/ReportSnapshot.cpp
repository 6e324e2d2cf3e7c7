/*
 * Reads one report file into a ReportSnapshot. ReadWorkbookAttempts streams each worksheet's
 * attempts into SnapshotReading, which turns all but a sheet's last attempt into class attempts in
 * batches, keeps the last one as raw rows, and hashes rows per sheet. Problems go into the
 * snapshot up to a per-report cap; the rest are only counted. CapProblems trims a list the same
 * way and adds a summary line.
 */
#include "overview/ReportSnapshot.h"

#include "overview/SheetAttempts.h"
#include "platform/base/Utf8.h"
#include "report/ReportFile.h"
#include "report/WorkbookReader.h"

#include <iterator>
#include <utility>

namespace pestrol {
namespace {

// Rows hashed of one report at most: a school year's report has about 100 000.
constexpr std::size_t kMostRowHashes = std::size_t(1) << 21;
// Attempts read into the class's attempts together, so that few are held at a time.
constexpr std::size_t kSettleBatch = 64;

// "12 345", digits grouped as Russian readers group them.
std::wstring GroupedDigits(std::size_t number)
{
    // Inserts a no-break space every three digits from the right: "1234567" gives "1 234 567".
    std::wstring digits = std::to_wstring(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, L'\u00A0');
    return digits;
}

// The rows of an attempt in the order the worksheet holds them.
std::vector<std::optional<ReportRow>> RowsOf(WorkbookAttempt&& attempt)
{
    // Start row, attribute rows, count row, total row; rows the attempt lacks are skipped.
    std::vector<std::optional<ReportRow>> rows;
    if (attempt.start)
        rows.push_back(std::move(attempt.start));
    std::move(attempt.attributes.begin(), attempt.attributes.end(), std::back_inserter(rows));
    if (attempt.count)
        rows.push_back(std::move(attempt.count));
    if (attempt.total)
        rows.push_back(std::move(attempt.total));
    return rows;
}

// The snapshot filled one attempt at a time: each worksheet's attempts but its last read at
// once, the last one kept as rows; the rows hashed on the way.
class SnapshotReading : public WorkbookAttempts {
public:
    // m_kept starts at the problems the snapshot already holds, so file-level problems count
    // toward the cap.
    SnapshotReading(ReportSnapshot& snapshot, const std::wstring& source, const CivilDate& today)
        : m_snapshot(snapshot)
        , m_source(source)
        , m_today(today)
        , m_kept(snapshot.problems.size())
    {
    }

    void BeginSheet(std::wstring name) override
    {
        // Starting a fresh SheetRowsSoFar is safe because EndSheet has already pushed the previous
        // sheet.
        m_sheet = SheetRowsSoFar();
        m_sheet.name = std::move(name);
        m_last.reset();
        m_rowsHashed = 0;
        // One hash list per worksheet, named in UTF-8; the current sheet's list is always the last
        // one.
        if (m_snapshot.hashes) {
            m_snapshot.hashes->names.push_back(ToUtf8(m_sheet.name));
            m_snapshot.hashes->rows.emplace_back();
        }
    }

    void Attempt(WorkbookAttempt&& attempt) override
    {
        HashEmptyRows(attempt.firstRow);
        Hash(attempt);
        // firstRow is 0-based; the message shows the row 1-based.
        if (attempt.attributesLeftOut > 0)
            Problem({ m_source + L", лист «" + m_sheet.name + L"», строка " + std::to_wstring(attempt.firstRow + 1),
                L"ещё " + GroupedDigits(attempt.attributesLeftOut) + L" строк этой попытки не прочитаны (слишком много)" });
        // Attempts stay one behind: the previous attempt is queued for settling only once a later
        // one shows it is not the sheet's last, and every 64 queued are settled together.
        if (m_last) {
            m_above.push_back(std::move(*m_last));
            if (m_above.size() == kSettleBatch)
                Settle();
        }
        m_last = std::move(attempt);
    }

    void EndSheet(std::size_t rows, bool) override
    {
        HashEmptyRows(rows);
        Settle();
        // Counts the rows below the last attempt. With 120 rows and a last attempt starting at row
        // 100 with 15 rows kept and none left out, 5 remain; with no attempt at all, every row
        // counts.
        std::size_t below = rows;
        if (m_last) {
            m_sheet.firstRow = m_last->firstRow;
            m_sheet.rowsLeftOut = m_last->attributesLeftOut;
            m_sheet.rows = RowsOf(std::move(*m_last));
            below -= m_sheet.firstRow + m_sheet.rows.size() + m_sheet.rowsLeftOut;
        }
        // Only empty rows are below the last attempt: one stands for them all.
        if (below > 0) {
            m_sheet.rows.emplace_back();
            m_sheet.rowsLeftOut += below - 1;
        }
        // reportRows counts the kept rows, including the one standing for the empty tail.
        m_sheet.reportRows = m_sheet.rows.size();
        m_snapshot.sheets.push_back(std::move(m_sheet));
    }

private:
    void Settle()
    {
        if (m_above.empty())
            return;
        WorkbookSheet above;
        above.name = m_sheet.name;
        above.attempts = std::move(m_above);
        // Clearing the moved-from vector makes it empty for the next batch.
        m_above.clear();
        ClassData read;
        AddSheetAttempts(m_source, above, m_today, false, read);
        ClassData& settled = m_sheet.settled;
        std::move(read.attempts.begin(), read.attempts.end(), std::back_inserter(settled.attempts));
        for (DataProblem& problem : read.problems)
            Problem(std::move(problem));
    }

    void Problem(DataProblem&& problem)
    {
        // Past kMostProblemsPerReport, a problem is only counted in problemsLeftOut.
        if (m_kept < kMostProblemsPerReport) {
            m_sheet.settled.problems.push_back(std::move(problem));
            ++m_kept;
        } else {
            ++m_snapshot.problemsLeftOut;
        }
    }

    void HashEmptyRows(std::size_t upTo)
    {
        for (; m_rowsHashed < upTo && m_snapshot.hashes; ++m_rowsHashed)
            HashRow(std::nullopt);
    }

    void Hash(const WorkbookAttempt& attempt)
    {
        // Rows not kept cannot be hashed: without them the hashes would stand in wrong places.
        if (attempt.attributesLeftOut > 0)
            m_snapshot.hashes.reset();
        if (attempt.start)
            HashRow(attempt.start);
        for (const ReportRow& row : attempt.attributes)
            HashRow(row);
        if (attempt.count)
            HashRow(attempt.count);
        if (attempt.total)
            HashRow(attempt.total);
    }

    void HashRow(const std::optional<ReportRow>& row)
    {
        ++m_rowsHashed;
        if (!m_snapshot.hashes)
            return;
        // The cap counts rows of the whole report, not of one sheet; once it is passed, all hashes
        // are dropped.
        if (++m_hashes > kMostRowHashes) {
            m_snapshot.hashes.reset();
            return;
        }
        m_snapshot.hashes->rows.back().push_back(RowHashOf(row));
    }

    ReportSnapshot& m_snapshot;
    const std::wstring& m_source;
    const CivilDate& m_today;
    std::size_t m_kept;  // problems kept of the report so far
    std::size_t m_hashes = 0;
    SheetRowsSoFar m_sheet;
    std::vector<WorkbookAttempt> m_above;  // attempts above the last one, not read yet
    std::optional<WorkbookAttempt> m_last;
    std::size_t m_rowsHashed = 0;  // of the worksheet
};

}  // namespace

void CapProblems(std::vector<DataProblem>& problems, std::size_t from, std::size_t leftOut, const std::wstring& source)
{
    // `from` marks where this report's problems begin in a shared list. Anything beyond the cap is
    // erased and added to leftOut, and any leftOut yields one closing line.
    const std::size_t count = problems.size() - from;
    if (count > kMostProblemsPerReport) {
        leftOut += count - kMostProblemsPerReport;
        problems.erase(problems.begin() + static_cast<std::ptrdiff_t>(from + kMostProblemsPerReport), problems.end());
    }
    if (leftOut > 0)
        problems.push_back({ source, L"…и ещё " + GroupedDigits(leftOut) + L" похожих (показаны первые "
                + std::to_wstring(kMostProblemsPerReport) + L" этого файла)" });
}

void ReportSnapshot::Read(const std::string& path, const std::wstring& source, const CivilDate& today)
{
    ReportFileContents contents = ReadReportFile(path);
    fingerprint = FingerprintOf(contents.bytes);
    if (contents.status == ReportFileContents::Status::Unusable)
        problems.push_back(L"файл не читается: " + FromUtf8(contents.error));
    // Any status but Read ends here, with a problem recorded only for Unusable; the fingerprint is
    // kept either way.
    if (contents.status != ReportFileContents::Status::Read)
        return;
    if (const auto foreign = ForeignFormat(contents.bytes)) {
        problems.push_back(*foreign);
        return;
    }
    // Hashes are started only for a workbook about to be read; SnapshotReading may drop them
    // later.
    hashes.emplace();
    SnapshotReading reading(*this, source, today);
    std::string error;
    workbook = ReadWorkbookAttempts(contents.bytes, error, reading);
    if (!workbook) {
        // A failed read may already have pushed sheets, so they are cleared along with the hashes
        // and the left-out count.
        sheets.clear();
        hashes.reset();
        problemsLeftOut = 0;
        problems.push_back(L"файл пропущен: это не таблица XML 2003 (" + FromUtf8(error) + L")");
    }
}

}  // namespace pestrol
