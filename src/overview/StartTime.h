#pragma once

// Calendar days and start times as the report writes them: "09-December-2008 14:05", the
// writing machine's local time with the English month name. Machines' clocks differ, so a
// start time is only ever compared with others, never trusted as a moment.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pestrol {

struct CivilDate {
    int year = 0;
    int month = 0;  // 1 … 12
    int day = 0;  // 1 … 31
    auto operator<=>(const CivilDate&) const = default;

    // Days since 1 January 1970 (negative before), for spans between dates.
    long DayNumber() const;
    // "09.12.2008", as Russian readers write dates.
    std::wstring Text() const;
};

struct StartTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    auto operator<=>(const StartTime&) const = default;

    // "09.12.2008 14:05"
    std::wstring Text() const;
};

// The report's start row value; nullopt when it is no such time (hand-edited, damaged, a
// day the month lacks). A one-digit day or hour and any case of the month name are taken.
std::optional<StartTime> ParseStartTime(std::wstring_view text);

// A date given on the command line: "2008-12-09" or "09.12.2008".
std::optional<CivilDate> ParseDate(std::string_view text);

// The date `DayNumber` days after 1 January 1970.
CivilDate DateOfDay(long dayNumber);

// The date of this machine's clock, in its local time.
CivilDate Today();

}  // namespace pestrol
