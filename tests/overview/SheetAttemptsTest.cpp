/*
 * Checks ReadReportNumber against cell texts as people type them and spreadsheets export them.
 * Signs, spaces and no-break spaces are accepted, and comma or point decimals round half up, so
 * 1500,5 gives 1501. Blanks, words, exponents, overflow, repeated signs or separators, and
 * non-ASCII digits give no value.
 */
#include "overview/SheetAttempts.h"

#include <gtest/gtest.h>

namespace pestrol {
namespace {

struct NumberCase {
    const wchar_t* text;
    std::optional<std::int64_t> expected;
};

TEST(SheetAttempts, NumbersAsHandsAndSpreadsheetsLeaveThem)
{
    const NumberCase cases[] = {
        { L"1500", 1500 }, { L"-1", -1 }, { L"+7", 7 }, { L" 1 500 ", 1500 }, { L"1\u00A0500", 1500 },
        { L"1500,0", 1500 }, { L"1500.4", 1500 }, { L"1500,5", 1501 }, { L"0", 0 },
        { L"", std::nullopt }, { L"  ", std::nullopt }, { L"быстро", std::nullopt }, { L"1e3", std::nullopt },
        { L"nan", std::nullopt }, { L"inf", std::nullopt }, { L"--5", std::nullopt }, { L"1,2,3", std::nullopt },
        { L"1e308", std::nullopt }, { L"99999999999999999999", std::nullopt }, { L"١٢٣", std::nullopt },
        { L"12abc", std::nullopt }, { L".", std::nullopt }, { L"-", std::nullopt },
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(ReadReportNumber(c.text), c.expected) << std::wstring(c.text).size();
}

}  // namespace
}  // namespace pestrol
