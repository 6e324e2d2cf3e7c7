/*
 * Works out which pending records a merge adds to the report, and how much of each run the report
 * already holds. Additions groups the runs' records by worksheet. OwnFrames builds this run's
 * frames from its log and its unflushed records. MergedIntoReport and MergedIntoReportByHashes
 * take the merge journal's answer when the journal knows the report, and otherwise scan the
 * worksheets for each run's frames with MergedByTheReport. That scan works over either of two
 * sheet views, SheetRowsCache over the worksheet text or SheetHashes over stored row hashes. Each
 * view gives Names, RowsOf and a static Key that turns a record's row into the form its rows are
 * compared in. RowHashOf is seeded once per process, so stored hashes match Key only when both
 * come from the same process.
 */
#include "report/MergePlan.h"

#include "report/ReportText.h"
#include "report/WorkbookReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>

namespace pestrol {

namespace {

using Rows = std::vector<std::optional<ReportRow>>;

// A row as the report's text holds it once written.
std::optional<ReportRow> AsWritten(const std::optional<ReportRow>& row)
{
    // An empty record stays empty, so it matches only an empty worksheet row.
    if (!row)
        return std::nullopt;
    // Find compares these converted fields, so a pending row matches the worksheet row it became,
    // whatever ReportText does to its text.
    return ReportRow { ReportText(row->label), ReportText(row->value), ReportText(row->type) };
}

// Where the rows stand one after the other in the worksheet's rows at or after `from`;
// nullopt when they do not.
template <class Row>
std::optional<std::size_t> Find(const std::vector<Row>& sheet, const std::vector<Row>& rows, std::size_t from)
{
    // The start is clamped to the sheet's size, so a `from` past the end searches an empty range
    // instead of making an iterator beyond the end.
    const auto start = sheet.begin() + static_cast<std::ptrdiff_t>(std::min(from, sheet.size()));
    const auto found = std::search(start, sheet.end(), rows.begin(), rows.end());
    // std::search returns `start` for an empty pattern, so empty rows are always found: with
    // `from` 7 on a 5-row sheet the answer is 5.
    if (found == sheet.end() && !rows.empty())
        return std::nullopt;
    // The index is counted from the sheet's first row, not from `from`.
    return static_cast<std::size_t>(found - sheet.begin());
}

// The worksheets' rows, read once each as the frames come to them.
class SheetRowsCache {
public:
    using Row = std::optional<ReportRow>;
    static Row Key(const std::optional<ReportRow>& row) { return AsWritten(row); }

    explicit SheetRowsCache(const WorkbookText& workbook)
        : m_workbook(workbook)
        , m_names(workbook.SheetNames())
    {
    }

    const std::vector<std::string>& Names() const { return m_names; }

    // Each sheet is read on its first use only. A sheet whose text does not read is kept as no
    // rows, so every non-empty search on it fails and it is not read again.
    const Rows& RowsOf(std::size_t sheet)
    {
        auto found = m_rows.find(sheet);
        if (found == m_rows.end())
            found = m_rows.emplace(sheet, ReadWorksheetRows(m_workbook.SheetText(sheet)).value_or(Rows())).first;
        // The reference stays valid across later calls, because std::map nodes do not move when
        // other sheets are added.
        return found->second;
    }

private:
    // Only a reference is held, so the cache must not outlive the workbook.
    const WorkbookText& m_workbook;
    std::vector<std::string> m_names;
    std::map<std::size_t, Rows> m_rows;
};

// The worksheets' rows as their hashes.
class SheetHashes {
public:
    using Row = std::uint64_t;
    static Row Key(const std::optional<ReportRow>& row) { return RowHashOf(AsWritten(row)); }

    explicit SheetHashes(const SheetRowHashes& sheets)
        : m_sheets(sheets)
    {
    }

    const std::vector<std::string>& Names() const { return m_sheets.names; }
    // A sheet index with no hash list throws std::out_of_range from at().
    const std::vector<Row>& RowsOf(std::size_t sheet) const { return m_sheets.rows.at(sheet); }

private:
    const SheetRowHashes& m_sheets;
};

// How far the report holds a run's rows by its own rows: a merge takes a run's frames whole
// and puts each worksheet's part of them below its last rows, so the frames are looked for
// in order, each whole and below where the one before it was found (invariants 5 and 7).
template <class Sheets>
std::uint64_t MergedByTheReport(Sheets& sheets, const std::vector<std::vector<PendingRecord>>& frames)
{
    const std::vector<std::string>& names = sheets.Names();
    // For each sheet, the row at or after which the next frame's part must start. A sheet not seen
    // yet starts at 0 through operator[].
    std::map<std::size_t, std::size_t> below;
    std::uint64_t merged = 0;
    for (const auto& frame : frames) {
        std::map<std::size_t, std::vector<typename Sheets::Row>> parts;
        for (const PendingRecord& record : frame) {
            const auto name = std::find(names.begin(), names.end(), SheetNameAmong(record.pupilName, names));
            // A record whose name maps to no existing worksheet cannot be in the report, so the
            // count stops at the frames already matched.
            if (name == names.end())
                return merged;
            parts[static_cast<std::size_t>(name - names.begin())].push_back(Sheets::Key(record.row));
        }
        std::map<std::size_t, std::size_t> next = below;
        for (const auto& [sheet, rows] : parts) {
            const auto at = Find(sheets.RowsOf(sheet), rows, below[sheet]);
            if (!at)
                return merged;
            // A 2-row part found at row 10 moves that sheet's next search to row 12.
            next[sheet] = *at + rows.size();
        }
        below = std::move(next);
        // The count moves only once every part of the frame is found. With frames {1,2} and {3},
        // where {3} is missing, the answer is 2.
        for (const PendingRecord& record : frame)
            merged = std::max(merged, record.sequence);
    }
    return merged;
}

}  // namespace

std::vector<SheetAddition> Additions(const WorkbookText& workbook, const std::vector<RunRows>& runs)
{
    std::vector<std::string> names = workbook.SheetNames();
    std::vector<SheetAddition> additions;
    for (const RunRows& run : runs) {
        for (const PendingRecord& record : run.records) {
            // The name is resolved against `names`, which grows below, so later pupils can land on
            // a worksheet that an earlier record of this merge introduced.
            const std::string sheet = SheetNameAmong(record.pupilName, names);
            auto found = std::find_if(additions.begin(), additions.end(),
                [&](const SheetAddition& a) { return a.sheetName == sheet; });
            if (found == additions.end()) {
                // Only a worksheet the workbook lacks is added to `names`, so an existing name is
                // not listed twice.
                if (!workbook.HasSheet(sheet))
                    names.push_back(sheet);
                additions.push_back({ sheet, {} });
                // The iterator is taken again after push_back, which may have moved the vector's
                // elements.
                found = std::prev(additions.end());
            }
            found->rows.push_back(record.row);
        }
    }
    return additions;
}

std::vector<std::vector<PendingRecord>> OwnFrames(
    std::vector<std::vector<PendingRecord>> logged, const std::vector<PendingRecord>& unsaved)
{
    // The last sequence number of the last logged frame, or 0 when the log or its last frame is
    // empty.
    const std::uint64_t flushed = logged.empty() || logged.back().empty() ? 0 : logged.back().back().sequence;
    std::vector<PendingRecord> rest;
    std::copy_if(unsaved.begin(), unsaved.end(), std::back_inserter(rest),
        [&](const PendingRecord& record) { return record.sequence > flushed; });
    // No empty frame is appended.
    if (!rest.empty())
        logged.push_back(std::move(rest));
    return logged;
}

std::uint64_t RowHashOf(const std::optional<ReportRow>& row)
{
    // Seeded afresh in each process, so that no file can be made for rows to look alike.
    static const std::uint64_t seed = (std::uint64_t { std::random_device()() } << 32) | std::random_device()();
    std::uint64_t hash = seed;
    const auto mix = [&](std::uint64_t value) {
        hash = (hash ^ value) * 0x100000001B3ull;
        hash ^= hash >> 29;
    };
    if (!row)
        return hash;
    // Two 4-byte characters fill the 8 bytes copied into `pair` below.
    static_assert(sizeof(wchar_t) == 4);
    for (const std::wstring* text : { &row->label, &row->value, &row->type }) {
        // Mixing each field's length plus one keeps field boundaries. ("ab", "") mixes 3 then 1,
        // but ("a", "b") mixes 2 then 2, and even an empty field adds a nonzero value.
        mix(text->size() + 1);
        // Two characters at a time.
        std::size_t i = 0;
        for (; i + 2 <= text->size(); i += 2) {
            std::uint64_t pair;
            // memcpy reads the two characters as one integer without relying on alignment or type
            // punning.
            std::memcpy(&pair, text->data() + i, sizeof pair);
            mix(pair);
        }
        if (i < text->size())
            mix(static_cast<std::uint32_t>((*text)[i]));
    }
    return hash;
}

MergedRuns MergedIntoReportByHashes(const MergeJournal& journal, const ReportFingerprint& report,
    const SheetRowHashes& sheets, const std::vector<RunRows>& runs)
{
    MergedRuns merged = journal.MergedInto(report);
    if (!journal.Knows(report)) {
        SheetHashes hashes(sheets);
        for (const RunRows& run : runs)
            merged[run.runId] = MergedByTheReport(hashes, run.frames);
    }
    return merged;
}

MergedRuns MergedIntoReport(const MergeJournal& journal, const ReportFingerprint& report, bool reportTaken,
    const WorkbookText& workbook, const std::vector<RunRows>& runs)
{
    MergedRuns merged = journal.MergedInto(report);
    // A report whose bytes were not taken and that the journal does not know gets the journal's
    // map unchanged.
    if (reportTaken && !journal.Knows(report)) {
        SheetRowsCache sheets(workbook);
        for (const RunRows& run : runs)
            merged[run.runId] = MergedByTheReport(sheets, run.frames);
    }
    return merged;
}

}  // namespace pestrol
