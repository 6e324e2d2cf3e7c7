/*
 * Turns each attempt of a worksheet into a class attempt appended to the class data, and notes a
 * data problem for every row it cannot use. AddSheetAttempts builds a location text for each
 * attempt and hands it to a fresh AttemptReading. That reading goes through the start row, the
 * attribute rows, a completeness check and the frame numbers, then decides whether the attempt
 * finished, is under way or was cut short. Every number goes through ReadReportNumber, which first
 * puts spacing and decimal mark into one form with PlainNumber.
 */
#include "overview/SheetAttempts.h"

#include "report/AttemptLabels.h"

#include <charconv>
#include <cmath>
#include <string>

namespace pestrol {
namespace {

bool IsSpace(wchar_t c)
{
    // Besides ordinary whitespace, this also takes no-break, narrow no-break and thin spaces, so "
    // 1 500 " reads as 1500 whichever of them separates the digit groups.
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0xA0 || c == 0x202F
        || c == 0x2009;
}

// Digits, sign and one decimal mark as ASCII, spaces dropped; empty for other characters.
std::string PlainNumber(std::wstring_view text)
{
    std::string plain;
    for (wchar_t c : text) {
        if (IsSpace(c))
            continue;
        // A comma is taken as the decimal mark, so "1500,0" becomes "1500.0"; "1,500" likewise
        // becomes 1.5, which rounds to 2.
        if (c == L',')
            c = L'.';
        // Any other character makes the whole text unreadable, and the empty result makes
        // ReadReportNumber give nullopt.
        if (!((c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'.'))
            return {};
        plain += static_cast<char>(c);
    }
    // from_chars takes no leading plus sign, so it is dropped here and "+12" reads as 12.
    if (!plain.empty() && plain.front() == '+')
        plain.erase(0, 1);
    return plain;
}

int AttributeIndex(const std::wstring& label)
{
    for (int i = 0; i < kAttributeCount; ++i)
        if (kAttributeLabels[i] == label)
            return i;
    // A label outside kAttributeLabels gives -1, which ReadAttribute notes as an extra row.
    return -1;
}

// Reads one attempt, noting its problems where its first row stands.
class AttemptReading {
public:
    // Problems and the finished attempt go straight into `data`, which must outlive the reading.
    // m_attempt is moved out at the end, so each object reads one attempt only.
    AttemptReading(std::wstring where, const CivilDate& today, ClassData& data)
        : m_where(std::move(where))
        , m_today(today)
        , m_data(data)
    {
    }

    void Read(const std::wstring& pupil, const WorkbookAttempt& source, bool underWay)
    {
        m_attempt.pupil = pupil;
        ReadStart(source.start);
        for (const ReportRow& row : source.attributes)
            ReadAttribute(row);
        CheckBlock(source);
        m_attempt.instructionCalls = ReadFrameNumber(source.count, L"число вызовов", 0, 1000000);
        m_attempt.totalSeconds = ReadFrameNumber(source.total, L"общее время", 0, kAbsurdTotalSeconds);
        // Finished needs the count, total and end rows all present, even when their numbers failed
        // to read. An unfinished attempt counts as live only when the caller marked it as possibly
        // under way.
        m_attempt.finished = source.count && source.total && source.ended;
        m_attempt.live = underWay && !m_attempt.finished;
        if (!m_attempt.finished && !m_attempt.live)
            Problem(L"попытка прервана: нет строк итога (программа закрылась посреди попытки)");
        m_data.attempts.push_back(std::move(m_attempt));
    }

private:
    void Problem(const std::wstring& what) { m_data.problems.push_back({ m_where, what }); }

    void ReadStart(const std::optional<ReportRow>& row)
    {
        if (!row) {
            Problem(L"нет строки «" + std::wstring(kStartLabel) + L"»");
            return;
        }
        // Only a time that parses and lies in the believable range is kept; otherwise `start`
        // stays empty and the attempt is still added.
        const auto start = ParseStartTime(row->value);
        if (!start) {
            Problem(L"время начала не читается: «" + row->value + L"»");
        } else if (start->date.year < kEarliestYear
            || start->date.DayNumber() > m_today.DayNumber() + 1) {
            // Reached when the year is below kEarliestYear or the day lies more than one day after
            // today: with today 10.03.2024, 11.03 passes and 12.03 lands here.
            Problem(L"время начала " + start->Text() + L" невозможно (часы компьютера?)");
        } else {
            m_attempt.start = start;
        }
    }

    void ReadAttribute(const ReportRow& row)
    {
        const int index = AttributeIndex(row.label);
        if (index < 0) {
            Problem(L"лишняя строка «" + row.label + L"» пропущена");
            return;
        }
        // The first row of a label wins; later ones are noted and skipped without touching the
        // attempt.
        if (m_seen[index]) {
            Problem(L"строка «" + row.label + L"» повторяется: взята первая");
            return;
        }
        m_seen[index] = true;
        // Any known attribute row marks the attempt solved, even one whose value then fails to
        // read or is out of range.
        m_attempt.solved = true;
        const auto ms = ReadReportNumber(row.value);
        if (!ms)
            Problem(L"«" + row.label + L"»: не число «" + row.value + L"»");
        else if (*ms < kNotCompared || *ms > kAbsurdAttributeMs)
            Problem(L"«" + row.label + L"»: невозможное время " + row.value + L" мс");
        else
            m_attempt.attributeMs[index] = ms;
    }

    void CheckBlock(const WorkbookAttempt& source)
    {
        // An attempt with no attribute rows at all is not reported as incomplete; only a partly
        // filled block counts its missing labels.
        if (source.attributes.empty())
            return;
        int missing = 0;
        for (bool seen : m_seen)
            missing += seen ? 0 : 1;
        if (missing > 0)
            Problem(L"не хватает строк свойств: " + std::to_wstring(missing));
    }

    std::optional<std::int64_t> ReadFrameNumber(const std::optional<ReportRow>& row,
        const std::wstring& what, std::int64_t least, std::int64_t most)
    {
        // An absent row is no problem here; its absence shows only through `finished` in Read.
        if (!row)
            return std::nullopt;
        const auto value = ReadReportNumber(row->value);
        if (!value)
            Problem(what + L": не число «" + row->value + L"»");
        else if (*value < least || *value > most)
            Problem(what + L": невозможное значение " + row->value);
        else
            return value;
        // Reached after a problem is noted for an unreadable or out-of-range value.
        return std::nullopt;
    }

    std::wstring m_where;
    const CivilDate& m_today;
    ClassData& m_data;
    ClassAttempt m_attempt;
    std::array<bool, kAttributeCount> m_seen {};
};

}  // namespace

// The text is parsed as a double so that decimals are accepted, then rounded to the nearest whole
// number: "1500.4" gives 1500 and "1500,5" gives 1501.
std::optional<std::int64_t> ReadReportNumber(std::wstring_view text)
{
    const std::string plain = PlainNumber(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // The end check refuses partial reads: "1.2.3" parses only as far as "1.2", so it gives
    // nullopt. The 9e15 bound stays below 2^53, where doubles still hold every whole number and
    // llround cannot overflow.
    if (plain.empty() || ec != std::errc() || end != plain.data() + plain.size()
        || !std::isfinite(value) || std::fabs(value) > 9e15)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(value));
}

void AddSheetAttempts(const std::wstring& source, const WorkbookSheet& sheet,
    const CivilDate& today, bool live, ClassData& data)
{
    for (const WorkbookAttempt& attempt : sheet.attempts) {
        // Comparing addresses finds the last attempt, so only that one can be under way on a live
        // sheet.
        const bool last = &attempt == &sheet.attempts.back();
        // firstRow counts from zero, and the message counts from one, as spreadsheets number rows.
        const std::wstring where = source + L", лист «" + sheet.name + L"», строка "
            + std::to_wstring(attempt.firstRow + 1);
        AttemptReading(where, today, data).Read(sheet.name, attempt, live && last);
    }
}

}  // namespace pestrol
