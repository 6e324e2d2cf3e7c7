/*
 * Parses the report's start times and the command line's dates, checks each against the real
 * calendar, and formats them day first. It also converts dates to and from a day count since 1
 * January 1970, so bounds and spans become plain subtraction. The parsing helpers share a position
 * that moves forward as each of them reads. The day-count conversions work in 400-year eras that
 * begin in March, which puts the leap day at the end of each year.
 */
#include "overview/StartTime.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <cwctype>

namespace pestrol {
namespace {

constexpr std::array<std::wstring_view, 12> kMonths = {
    L"january", L"february", L"march", L"april", L"may", L"june",
    L"july", L"august", L"september", L"october", L"november", L"december",
};

bool IsLeap(int year)
{
    // 2000 and 2024 are leap years; 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month)
{
    constexpr std::array<int, 12> kDays = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool Valid(const CivilDate& date)
{
    // The month is checked before DaysIn is called, and && stops early, so DaysIn never indexes
    // with a month outside 1 … 12.
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12
        && date.day >= 1 && date.day <= DaysIn(date.year, date.month);
}

// Reads 1 … maxDigits ASCII digits at pos.
std::optional<int> Digits(std::wstring_view text, std::size_t& pos, std::size_t maxDigits)
{
    int value = 0;
    std::size_t start = pos;
    // Reading stops after maxDigits: for "123-…" a day of 12 is read, and the following Expect
    // fails on the '3'.
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= L'0' && text[pos] <= L'9')
        value = value * 10 + (text[pos++] - L'0');
    if (pos == start)
        return std::nullopt;
    return value;
}

bool Expect(std::wstring_view text, std::size_t& pos, wchar_t c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

std::optional<int> MonthName(std::wstring_view text, std::size_t& pos)
{
    std::wstring name;
    // towlower lets "DECEMBER" and "december" match alike. The cap of 10 letters is above the
    // longest name, "september", so no month is cut off.
    while (pos < text.size() && std::iswalpha(text[pos]) && name.size() < 10)
        name += static_cast<wchar_t>(std::towlower(text[pos++]));
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (name == kMonths[i])
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::wstring TwoDigits(int value)
{
    wchar_t text[16];
    // %02d pads to two digits, so 9 becomes "09".
    std::swprintf(text, 16, L"%02d", value);
    return text;
}

std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<CivilDate> ParseDigitsDate(std::string_view text, bool dayFirst)
{
    // ParseDate picks the form: dots mean day.month.year, and otherwise it is year-month-day with
    // dashes.
    const char separator = dayFirst ? '.' : '-';
    int parts[3] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        // For "09.12.2008" the parts are 9, 12 and 2008, which become the date {2008, 12, 9}.
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || next == p)
            return std::nullopt;
        p = next;
        if (i < 2 && (p == end || *p++ != separator))
            return std::nullopt;
    }
    // Trailing text such as "2008-12-09x" makes the date unreadable.
    if (p != end)
        return std::nullopt;
    CivilDate date = dayFirst ? CivilDate { parts[2], parts[1], parts[0] }
                              : CivilDate { parts[0], parts[1], parts[2] };
    return Valid(date) ? std::optional(date) : std::nullopt;
}

}  // namespace

long CivilDate::DayNumber() const
{
    // Days from the civil calendar, counted in 400-year eras from 1 March of year 0.
    const int y = month <= 2 ? year - 1 : year;
    // Subtracting 399 first makes the division round down for negative years.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    // Months are counted from March, so March is 0 and February 11; (153·m + 2) / 5 gives the days
    // before month m. For 1 January 1970: y = 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 135080, and 4 × 146097 + 135080 − 719468 = 0.
    const long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate DateOfDay(long dayNumber)
{
    // Undoes DayNumber. For day 0: z = 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear
    // 306, shifted 10. That gives day 1 and month 1, and the year becomes 369 + 1600 + 1 = 1970
    // because January falls in the next March-based year.
    const long z = dayNumber + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return { year, month, day };
}

std::wstring CivilDate::Text() const
{
    return TwoDigits(day) + L"." + TwoDigits(month) + L"." + std::to_wstring(year);
}

std::wstring StartTime::Text() const
{
    return date.Text() + L" " + TwoDigits(hour) + L":" + TwoDigits(minute);
}

// Expects "9-December-2008 14:05" in the form day-month-year hour:minute. There must be exactly
// one space before the hour, and the year may have 1 to 4 digits.
std::optional<StartTime> ParseStartTime(std::wstring_view text)
{
    text = Trimmed(text);
    std::size_t pos = 0;
    StartTime time;
    auto day = Digits(text, pos, 2);
    if (!day || !Expect(text, pos, L'-'))
        return std::nullopt;
    auto month = MonthName(text, pos);
    if (!month || !Expect(text, pos, L'-'))
        return std::nullopt;
    auto year = Digits(text, pos, 4);
    if (!year || !Expect(text, pos, L' '))
        return std::nullopt;
    auto hour = Digits(text, pos, 2);
    if (!hour || !Expect(text, pos, L':'))
        return std::nullopt;
    auto minute = Digits(text, pos, 2);
    // pos must reach the end, so nothing may follow the minute.
    if (!minute || pos != text.size() || *hour > 23 || *minute > 59)
        return std::nullopt;
    time.date = { *year, *month, *day };
    time.hour = *hour;
    time.minute = *minute;
    // The calendar check rejects days the month lacks, such as "31-April-2008 10:00" or
    // "29-February-2007 10:00".
    return Valid(time.date) ? std::optional(time) : std::nullopt;
}

std::optional<CivilDate> ParseDate(std::string_view text)
{
    // A dot anywhere selects the day-first form, so "2008.12.09" is read with day 2008 and
    // refused.
    if (text.find('.') != std::string_view::npos)
        return ParseDigitsDate(text, true);
    return ParseDigitsDate(text, false);
}

CivilDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections below.
    localtime_r(&now, &local);
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday };
}

}  // namespace pestrol
