/*
 * Builds a made-up class report as spreadsheet-XML workbook text from a seeded generator, so the
 * same pupils, attempt count and last day always give the same text. SampleReport gives each pupil
 * a sheet and fills it with the rows AttemptRows makes for each attempt. All pupils and attempts
 * draw from one generator in turn, so adding, removing or reordering pupils changes every later
 * number. WriteSampleReport stores that text and commits its fingerprint to the merge journal.
 * AddEndedRun puts one attempt into a run log instead of the report.
 */
#include "SampleClass.h"

#include "platform/base/Utf8.h"
#include "report/AttemptLabels.h"
#include "report/AttributeLabels.h"
#include "report/MergeJournal.h"
#include "report/ReportFile.h"
#include "report/RunLog.h"
#include "report/ReportText.h"
#include "report/WorkbookText.h"

#include <array>
#include <cstdio>

namespace pestrol::test {
namespace {

// Indexed by month minus one, so a CivilDate's month must be 1 to 12.
constexpr std::array<const char*, 12> kMonths = { "January", "February", "March", "April", "May",
    "June", "July", "August", "September", "October", "November", "December" };

// The C runtime's generator, so that every run makes the same class.
struct Lcg {
    unsigned state;
    int Next(int n)
    {
        state = state * 1103515245u + 12345u;
        // Keeps bits 16 to 30 of the state, a value from 0 to 32767, then reduces it by n, which
        // must be positive.
        return static_cast<int>((state >> 16) & 0x7FFF) % n;
    }
};

std::wstring StartText(const CivilDate& date, int hour, int minute)
{
    char text[64];
    // Uses the form that ParseStartTime's test reads: day 9, month 12, year 2008 at 14:05 gives
    // 09-December-2008 14:05.
    std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d", date.day, kMonths[date.month - 1], date.year,
        hour, minute);
    return FromUtf8(text);
}

// One attempt's rows.
std::vector<std::optional<ReportRow>> AttemptRows(Lcg& random, int pupil, int index, int attempts, const CivilDate& lastDay)
{
    // Groups of three attempts share a day, two days apart, and the last attempt falls on lastDay.
    // With 7 attempts, indexes 6 to 4 are 0 days back, indexes 3 to 1 are 2 days back, and index 0
    // is 4 days back.
    const int daysBack = (attempts - 1 - index) / 3 * 2;
    std::vector<std::optional<ReportRow>> rows { ReportRow { kStartLabel,
        StartText(DateOfDay(lastDay.DayNumber() - daysBack), 9 + index % 3, 5 + pupil), L"String" } };
    // Slower pupils and harder attributes take longer; everyone speeds up over the attempts.
    const double pace = (1.0 + pupil % 4 * 0.4) * (1.6 - 0.8 * index / std::max(attempts - 1, 1));
    long total = 0;
    for (int i = 0; i < kAttributeCount; ++i) {
        // One draw in three gives a time under 40 ms. Otherwise the time is a base that grows by
        // 350 per attribute, plus up to 3999, scaled by pace. The order and number of draws fix
        // every later value.
        long ms = random.Next(3) == 0 ? random.Next(40) : static_cast<long>((800 + i * 350 + random.Next(4000)) * pace);
        // Short-circuiting means the coin is drawn only for attributes 10 and 15, so the other
        // attributes use no draw here.
        if ((i == 10 || i == 15) && random.Next(2) == 0)
            ms = -1;
        total += ms > 0 ? ms : 0;
        rows.push_back(ReportRow { std::wstring(kAttributeLabels[i]), std::to_wstring(ms), L"Number" });
    }
    rows.push_back(ReportRow { kCountLabel, std::to_wstring(random.Next(3)), L"Number" });
    rows.push_back(ReportRow { kTotalLabel, std::to_wstring(total / 1000 + 5), L"Number" });
    rows.push_back(std::nullopt);
    return rows;
}

}  // namespace

std::vector<std::wstring> SamplePupils(int count)
{
    const std::vector<std::wstring> names = { L"Иванов Пётр", L"Әлия Нұрланқызы", L"李雷", L"علي حسن",
        L"Смирнова Маша 😀", L"Ёлкина Вера", L"Егоров Антон", L"Кузнецов Константин Александрович",
        L"Морозова Дарья", L"Новиков Илья" };
    std::vector<std::wstring> pupils;
    for (int i = 0; i < count; ++i)
        pupils.push_back(i < static_cast<int>(names.size()) ? names[i]
                                                             : L"Ученик " + std::to_wstring(i + 1));
    return pupils;
}

std::string SampleReport(const std::vector<std::wstring>& pupils, int attempts, const CivilDate& lastDay)
{
    Lcg random { 517 };
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
                       "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
                       " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";
    for (std::size_t p = 0; p < pupils.size(); ++p) {
        text += NewSheetOpening(ToUtf8(SheetName(pupils[p])));
        for (int a = 0; a < attempts; ++a)
            for (const auto& row : AttemptRows(random, static_cast<int>(p), a, attempts, lastDay))
                text += RowText(row);
        text += "</Table></Worksheet>";
    }
    return text + "</Workbook>";
}

bool WriteSampleReport(const std::string& path, const std::vector<std::wstring>& pupils, int attempts,
    const CivilDate& lastDay)
{
    const std::string text = SampleReport(pupils, attempts, lastDay);
    std::string error;
    const FileDescriptor folder = OpenPendingFolder(path, true);
    // The folder is opened before the write but checked only after it. The journal commit runs
    // only when the write succeeded and the folder opened, and the error text is not returned.
    return WriteFileAtomically(path, text, error) && folder.Get() >= 0
        && MergeJournal().Commit(folder.Get(), {}, {}, FingerprintOf(text), {}, error);
}

bool AddEndedRun(const std::string& reportPath, const std::wstring& pupil, const CivilDate& day)
{
    // Seeded with the name's length in wide characters, so two names of equal length get the same
    // times for the same day.
    Lcg random { static_cast<unsigned>(pupil.size()) };
    std::vector<PendingRecord> records;
    // As pupil 0's only attempt, the run starts on day itself with a pace of 1.6.
    for (const auto& row : AttemptRows(random, 0, 0, 1, day))
        records.push_back({ records.size() + 1, pupil, row });
    RunLog run(reportPath, NewRunId());
    std::string error;
    return run.Append(records, error);
}

}  // namespace pestrol::test
