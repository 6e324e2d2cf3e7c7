#include "report/MergePlan.h"

#include "report/ReportText.h"
#include "report/WorkbookReader.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace pestrol {

namespace {

using Rows = std::vector<std::optional<ReportRow>>;

// A row as the report's text holds it once written.
std::optional<ReportRow> AsWritten(const std::optional<ReportRow>& row)
{
    if (!row)
        return std::nullopt;
    return ReportRow { ReportText(row->label), ReportText(row->value), ReportText(row->type) };
}

// Where the rows stand one after the other in the worksheet's rows at or after `from`;
// nullopt when they do not.
std::optional<std::size_t> Find(const Rows& sheet, const Rows& rows, std::size_t from)
{
    const auto start = sheet.begin() + static_cast<std::ptrdiff_t>(std::min(from, sheet.size()));
    const auto found = std::search(start, sheet.end(), rows.begin(), rows.end());
    if (found == sheet.end() && !rows.empty())
        return std::nullopt;
    return static_cast<std::size_t>(found - sheet.begin());
}

// The worksheets' rows, read once each as the frames come to them.
class SheetRowsCache {
public:
    explicit SheetRowsCache(const WorkbookText& workbook)
        : m_workbook(workbook)
        , m_names(workbook.SheetNames())
    {
    }

    const std::vector<std::string>& Names() const { return m_names; }

    const Rows& RowsOf(std::size_t sheet)
    {
        auto found = m_rows.find(sheet);
        if (found == m_rows.end())
            found = m_rows.emplace(sheet, ReadWorksheetRows(m_workbook.SheetText(sheet)).value_or(Rows())).first;
        return found->second;
    }

private:
    const WorkbookText& m_workbook;
    std::vector<std::string> m_names;
    std::map<std::size_t, Rows> m_rows;
};

// How far the report holds a run's rows by its own rows: a merge takes a run's frames whole
// and puts each worksheet's part of them below its last rows, so the frames are looked for
// in order, each whole and below where the one before it was found (invariants 5 and 7).
std::uint64_t MergedByTheReport(SheetRowsCache& sheets, const std::vector<std::vector<PendingRecord>>& frames)
{
    const std::vector<std::string>& names = sheets.Names();
    std::map<std::size_t, std::size_t> below;
    std::uint64_t merged = 0;
    for (const auto& frame : frames) {
        std::map<std::size_t, Rows> parts;
        for (const PendingRecord& record : frame) {
            const auto name = std::find(names.begin(), names.end(), SheetNameAmong(record.pupilName, names));
            if (name == names.end())
                return merged;
            parts[static_cast<std::size_t>(name - names.begin())].push_back(AsWritten(record.row));
        }
        std::map<std::size_t, std::size_t> next = below;
        for (const auto& [sheet, rows] : parts) {
            const auto at = Find(sheets.RowsOf(sheet), rows, below[sheet]);
            if (!at)
                return merged;
            next[sheet] = *at + rows.size();
        }
        below = std::move(next);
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

std::vector<std::vector<PendingRecord>> OwnFrames(
    std::vector<std::vector<PendingRecord>> logged, const std::vector<PendingRecord>& unsaved)
{
    const std::uint64_t flushed = logged.empty() || logged.back().empty() ? 0 : logged.back().back().sequence;
    std::vector<PendingRecord> rest;
    std::copy_if(unsaved.begin(), unsaved.end(), std::back_inserter(rest),
        [&](const PendingRecord& record) { return record.sequence > flushed; });
    if (!rest.empty())
        logged.push_back(std::move(rest));
    return logged;
}

MergedRuns MergedIntoReport(const MergeJournal& journal, const ReportFingerprint& report, bool reportTaken,
    const WorkbookText& workbook, const std::vector<RunRows>& runs)
{
    MergedRuns merged = journal.MergedInto(report);
    if (reportTaken && !journal.Knows(report)) {
        SheetRowsCache sheets(workbook);
        for (const RunRows& run : runs)
            merged[run.runId] = MergedByTheReport(sheets, run.frames);
    }
    return merged;
}

}  // namespace pestrol
