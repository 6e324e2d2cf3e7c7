/*
 * Checks ParseStartTime on the report's DD-Month-YYYY HH:MM start texts. Also checks ParseDate,
 * DayNumber, DateOfDay and Text on dates, including leap days and dates before 1970.
 */
#include "overview/StartTime.h"
#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

namespace pestrol {
namespace {

struct StartCase {
    const wchar_t* text;
    std::optional<StartTime> expected;
};

StartTime At(int year, int month, int day, int hour, int minute)
{
    return { { year, month, day }, hour, minute };
}

TEST(StartTime, ReadsWhatTheReportWritesAndNothingElse)
{
    // Surrounding spaces, a one-digit day or hour and a lower-case month are accepted. Rejected
    // are impossible days such as 29 February 2023 or 31 April, hour 24, minute 60, a missing
    // time, trailing text and the ISO form.
    const StartCase cases[] = {
        { L"09-December-2008 14:05", At(2008, 12, 9, 14, 5) },
        { L"01-March-2026 09:05", At(2026, 3, 1, 9, 5) },
        { L" 9-march-2026 9:05 ", At(2026, 3, 9, 9, 5) },
        { L"29-February-2024 23:59", At(2024, 2, 29, 23, 59) },
        { L"29-February-2023 10:00", std::nullopt },
        { L"31-April-2026 10:00", std::nullopt },
        { L"09-Dezember-2008 14:05", std::nullopt },
        { L"09-December-2008 24:00", std::nullopt },
        { L"09-December-2008 14:60", std::nullopt },
        { L"09-December-2008", std::nullopt },
        { L"09-December-2008 14:05x", std::nullopt },
        { L"2008-12-09 14:05", std::nullopt },
        { L"", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStartTime(c.text), c.expected) << std::wstring(c.text).size();
}

TEST(StartTime, CommandLineDatesAndDayNumbers)
{
    EXPECT_EQ(ParseDate("2008-12-09"), (CivilDate { 2008, 12, 9 }));
    EXPECT_EQ(ParseDate("09.12.2008"), (CivilDate { 2008, 12, 9 }));
    EXPECT_EQ(ParseDate("2008-13-09"), std::nullopt);
    EXPECT_EQ(ParseDate("2008-12-09x"), std::nullopt);
    EXPECT_EQ(ParseDate("yesterday"), std::nullopt);
    // Day numbers count 1 January 1970 as 0 and go negative before it. Across 2000's 29 February,
    // 28 February to 1 March is two days.
    EXPECT_EQ((CivilDate { 1970, 1, 1 }).DayNumber(), 0);
    EXPECT_EQ((CivilDate { 2000, 3, 1 }).DayNumber() - (CivilDate { 2000, 2, 28 }).DayNumber(), 2);
    EXPECT_EQ((CivilDate { 1969, 12, 31 }).DayNumber(), -1);
    // Text writes the dotted day-first form, not the report's month-name form.
    EXPECT_EQ(At(2008, 12, 9, 14, 5).Text(), L"09.12.2008 14:05");
    // DateOfDay must undo DayNumber on a leap day, on both sides of 1970 and in 2100, which has no
    // 29 February.
    for (const CivilDate date : { CivilDate { 1970, 1, 1 }, CivilDate { 2000, 2, 29 }, CivilDate { 2026, 12, 31 },
             CivilDate { 1969, 12, 31 }, CivilDate { 2100, 3, 1 } })
        EXPECT_EQ(DateOfDay(date.DayNumber()), date) << ToUtf8(date.Text());
}

}  // namespace
}  // namespace pestrol
