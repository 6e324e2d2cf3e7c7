/*
 * Checks the platform's small utilities: the seeded global random generator, the tick and
 * performance clocks, UTF-8 conversion with replacement of bad input, and Rect's half-open edges.
 */
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/base/Rect.h"
#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace pestrol {
namespace {

std::vector<int> Draws(unsigned seed, int count)
{
    // Reseeds the shared generator, so these draws must not be interleaved with others.
    Srand(seed);
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(Rand());
    return v;
}

TEST(Random, TheSameSeedRepeatsTheSequence)
{
    EXPECT_EQ(Draws(1796000000u, 50), Draws(1796000000u, 50));
    EXPECT_NE(Draws(1796000000u, 50), Draws(1796000001u, 50));
    EXPECT_NE(Draws(0, 50), Draws(1, 50));
}

TEST(Random, DrawsStayWithinTheCRuntimeRangeAndReachItsEnds)
{
    Srand(12345);
    int low = kRandMax, high = 0;
    std::set<int> distinct;
    // 200000 draws must stay within 0 to kRandMax, come near both ends and give more than 32000
    // distinct values.
    for (int i = 0; i < 200000; ++i) {
        const int r = Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kRandMax);
        low = std::min(low, r);
        high = std::max(high, r);
        distinct.insert(r);
    }
    EXPECT_LT(low, 10);
    EXPECT_GT(high, kRandMax - 10);
    EXPECT_GT(distinct.size(), 32000u);
}

TEST(Random, FirstDrawsOfConsecutiveSecondsAreNotInStep)
{
    // Seeds one second apart must not give first draws that climb in a line, as a plain
    // linear congruential generator's do.
    int rises = 0;
    Srand(1796000000u);
    int previous = Rand();
    for (unsigned s = 1796000001u; s < 1796001001u; ++s) {
        Srand(s);
        const int r = Rand();
        rises += r > previous;
        previous = r;
    }
    // Across 1000 neighbouring seeds, about half the first draws should rise. A count near 0 or
    // 1000 would mean the draws move together.
    EXPECT_GT(rises, 400);
    EXPECT_LT(rises, 600);
}

TEST(Clock, TicksAndCounterAdvance)
{
    const std::uint32_t ticks = TickCount();
    const std::uint64_t counter = PerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction still gives the elapsed ticks if the counter wraps between the two
    // reads.
    const std::uint32_t elapsed = TickCount() - ticks;
    // A 30 ms sleep may read as little as 25 ms or as much as 5 s.
    EXPECT_GE(elapsed, 25u);
    EXPECT_LT(elapsed, 5000u);
    const double seconds = double(PerformanceCounter() - counter) / double(PerformanceFrequency());
    EXPECT_GT(seconds, 0.025);
    EXPECT_LT(seconds, 5.0);
    const std::time_t now = CalendarSeconds();
    EXPECT_GT(now, std::time_t{1700000000});
}

TEST(Utf8, RoundTripsTheSystemsTexts)
{
    for (const wchar_t* text : {L"", L"00517 Тренажер «Пестроль»", L"Ёжик ё", L"ASCII ~\t\n",
                                    L"Әлия Қасымова", L"Zoë Ørsted", L"\U0001F600 smile"}) {
        // The list includes a character beyond the 16-bit range, which takes four UTF-8 bytes.
        EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    }
    EXPECT_EQ(ToUtf8(L"«Пол»"), "\xC2\xAB\xD0\x9F\xD0\xBE\xD0\xBB\xC2\xBB");
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xD0", L"\uFFFD"},                       // cut short
        {"\xC0\xAF", L"\uFFFD\uFFFD"},             // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},   // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82", L"\uFFFD\uFFFD"},
    };
    // In each of these cases, every bad byte becomes one replacement character, whether the
    // sequence is cut short, overlong, a surrogate or out of range.
    for (const Case& c : cases)
        EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.bytes.size();
    // An unpaired high surrogate in wide text comes out as those three bytes, not encoded on its
    // own.
    EXPECT_EQ(ToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Rect, EdgesAreInclusiveLeftAndTopExclusiveRightAndBottom)
{
    // Fields are left, top, right and bottom. The point 29,39 is inside, while 30,20 and 10,40 are
    // not. A rectangle that touches only the right edge intersects to nothing.
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(30, 20));
    EXPECT_FALSE(r.Contains(10, 40));
    EXPECT_TRUE(r.Contains(29, 39));
    EXPECT_EQ(r.Intersect({25, 35, 50, 50}), (Rect{25, 35, 30, 40}));
    EXPECT_TRUE(r.Intersect({30, 20, 50, 50}).IsEmpty());
    EXPECT_EQ(r.Offset(-10, 5), (Rect{0, 25, 20, 45}));
}

}  // namespace
}  // namespace pestrol
