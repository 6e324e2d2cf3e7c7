/*
 * Drives the teacher overview's real window through scripted SDL input and checks what it then
 * shows. Most controls are covered by parameterised cases, each a list of input steps and one
 * final expectation. Every case gets a fresh driver, runs its steps one per refresh tick, and
 * checks the result after the window closes. Separate tests cover the underline colours, clicks on
 * pages that have scrolled under the bar, and Esc and key handling while the dialog is open.
 */
#include "app/TeacherWindowDriver.h"

#include "overview/OverviewPages.h"
#include "overview/StartTime.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pestrol {
namespace {

using test::TeacherWindowDriver;
using Driver = TeacherWindowDriver;

bool Has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The names in the rows of the lesson page, in order.
std::vector<std::wstring> LessonNames(const Driver& driver)
{
    // Only hotspots with codes from kFirstPupilCode up are pupil rows. Each code's offset indexes
    // the class list, so code kFirstPupilCode + 2 gives ClassList()[2].
    std::vector<std::wstring> names;
    for (const PageHotspot& spot : driver.Shown().pages.front().hotspots)
        if (spot.code >= kFirstPupilCode)
            names.push_back(
                driver.ClassList()[static_cast<std::size_t>(spot.code - kFirstPupilCode)]);
    return names;
}

std::vector<std::wstring> LessonRanked(const Driver& driver)
{
    std::vector<std::wstring> names;
    // Builds the expected ranked order straight from the data, without the window, so it can be
    // compared with the rows the window shows.
    for (const LessonRow& row : Lesson(driver.Data().attempts, Today(), PupilOrder::NeedsHelp))
        names.push_back(row.pupil);
    return names;
}

// The Monday of this week.
CivilDate Monday()
{
    // Steps back (day + 3) % 7 days, which makes every day whose (day + 3) % 7 is 0 a Monday. A
    // day with remainder 2 steps back two days.
    const long day = Today().DayNumber();
    return DateOfDay(day - (day + 3) % 7);
}

// One parameterised case, named for gtest. Each input entry becomes one Run step, and expect runs
// after the window has closed.
struct ControlCase {
    const char* name;
    // One input a step: what the teacher does, in order.
    std::vector<std::function<void(Driver&)>> input;
    std::function<void(Driver&)> expect;
};

std::function<void(Driver&)> Click(int code)
{
    return [code](Driver& driver) { driver.Click(code); };
}

std::function<void(Driver&)> Key(SDL_Scancode key)
{
    return [key](Driver& driver) { driver.Key(key); };
}

// Checks the filter's bounds and that exactly one of the four period controls ('d', 'w', 'm', 'a')
// is marked: the given one.
void ExpectPeriod(
    Driver& driver, std::optional<CivilDate> from, std::optional<CivilDate> to, int marked)
{
    EXPECT_EQ(driver.Overview().Filter().from, from);
    EXPECT_EQ(driver.Overview().Filter().to, to);
    EXPECT_TRUE(Has(driver.MarkedInBar(), marked));
    for (const int other : { 'd', 'w', 'm', 'a' })
        EXPECT_EQ(Has(driver.MarkedInBar(), other), other == marked) << static_cast<char>(other);
}

// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const ControlCase& control, std::ostream* out)
{
    *out << control.name;
}

std::vector<ControlCase> Cases()
{
    // Today is read once and captured by the expectations, so the expected periods match the dates
    // the window was built with.
    const CivilDate today = Today();
    return {
        { "TabOfTheSecondSection", { Click('2') },
            [](Driver& d) { EXPECT_EQ(d.Window().SectionInView(), 1u); } },
        { "TabOfTheLastSection", { Click('5') },
            [](Driver& d) { EXPECT_EQ(d.Window().SectionInView(), 4u); } },
        { "TabBackToTheFirst", { Click('3'), Click('1') },
            [](Driver& d) { EXPECT_EQ(d.Window().SectionInView(), 0u); } },
        { "KeyOfTheFourthSection", { Key(SDL_SCANCODE_4) },
            [](Driver& d) { EXPECT_EQ(d.Window().SectionInView(), 3u); } },
        { "PeriodToday", { Click('d') },
            [today](Driver& d) { ExpectPeriod(d, today, today, 'd'); } },
        { "PeriodWeek", { Click('w') },
            [today](Driver& d) {
                // Beyond the filter, the lesson page's text must show the week's range starting at
                // Monday.
                ExpectPeriod(d, Monday(), today, 'w');
                EXPECT_NE(
                    Driver::TextOf(d.Shown().pages.front()).find(L"с " + Monday().Text() + L" по "),
                    std::wstring::npos);
            } },
        { "PeriodMonth", { Click('m') },
            [today](Driver& d) {
                ExpectPeriod(d, CivilDate { today.year, today.month, 1 }, today, 'm');
            } },
        { "PeriodAllAfterAWeek",
            { Click('w'),
                [](Driver& d) {
                    // Checks that the week was in force before the click on 'a', so the final
                    // check sees a real change back to all time.
                    EXPECT_EQ(d.Overview().Filter().from, Monday());
                    d.Click('a');
                } },
            [](Driver& d) { ExpectPeriod(d, std::nullopt, std::nullopt, 'a'); } },
        { "PeriodKeyW", { Key(SDL_SCANCODE_W) },
            [today](Driver& d) { ExpectPeriod(d, Monday(), today, 'w'); } },
        { "NextPupil", { Click(kPageRight) },
            [](Driver& d) {
                // From the whole class, one step right selects the first pupil. The lesson page
                // then has only that pupil's row, and the bar names them.
                EXPECT_EQ(d.Overview().Filter().pupil, d.ClassList().front());
                EXPECT_EQ(LessonNames(d), std::vector<std::wstring> { d.ClassList().front() });
                EXPECT_NE(
                    Driver::TextOf(d.Shown().bar).find(d.ClassList().front()), std::wstring::npos);
            } },
        { "SecondPupilThenBack", { Click(kPageRight), Click(kPageRight), Click(kPageLeft) },
            [](Driver& d) { EXPECT_EQ(d.Overview().Filter().pupil, d.ClassList().front()); } },
        { "FullStopAndCommaStepToo",
            { Key(SDL_SCANCODE_PERIOD), Key(SDL_SCANCODE_PERIOD), Key(SDL_SCANCODE_COMMA) },
            [](Driver& d) { EXPECT_EQ(d.Overview().Filter().pupil, d.ClassList().front()); } },
        { "PreviousFromTheClassIsTheLastPupil", { Click(kPageLeft) },
            [](Driver& d) { EXPECT_EQ(d.Overview().Filter().pupil, d.ClassList().back()); } },
        { "PastTheLastPupilIsTheWholeClass", { Key(SDL_SCANCODE_LEFT), Key(SDL_SCANCODE_RIGHT) },
            [](Driver& d) {
                // A step left from the whole class reaches the last pupil, and a step right from
                // there returns to the whole class, shown in the bar.
                EXPECT_EQ(d.Overview().Filter().pupil, std::nullopt);
                EXPECT_NE(Driver::TextOf(d.Shown().bar).find(L"Весь класс"), std::wstring::npos);
            } },
        { "PupilsNameOnTheLessonPage", { Click(kFirstPupilCode + 2) },
            [](Driver& d) { EXPECT_EQ(d.Overview().Filter().pupil, d.ClassList()[2]); } },
        { "PupilsNameOnTheGrid", { Click('3'), Click(kFirstPupilCode + 3) },
            [](Driver& d) { EXPECT_EQ(d.Overview().Filter().pupil, d.ClassList()[3]); } },
        { "RankedOrder", { Click(kCodeNeedsHelp) },
            [](Driver& d) {
                EXPECT_EQ(d.Overview().Order(), PupilOrder::NeedsHelp);
                // If the ranking happened to equal class-list order, the following checks could
                // not tell the two orders apart, so the case stops here.
                ASSERT_NE(LessonRanked(d), d.ClassList());
                EXPECT_EQ(LessonNames(d), LessonRanked(d));
                EXPECT_TRUE(Has(d.MarkedInBar(), kCodeNeedsHelp));
                EXPECT_FALSE(Has(d.MarkedInBar(), kCodeClassList));
            } },
        { "RankedAndBack", { Click(kCodeNeedsHelp), Click(kCodeClassList) },
            [](Driver& d) {
                EXPECT_EQ(d.Overview().Order(), PupilOrder::ClassList);
                EXPECT_EQ(LessonNames(d), d.ClassList());
                EXPECT_TRUE(Has(d.MarkedInBar(), kCodeClassList));
            } },
        { "RankKeyToggles", { Key(SDL_SCANCODE_R) },
            [](Driver& d) { EXPECT_EQ(LessonNames(d), LessonRanked(d)); } },
    };
}

// Fixture for the parameterised cases in Cases().
class TeacherWindowControls : public testing::TestWithParam<ControlCase> { };

// Each control clicked (or its key pressed) in the real window changes what it shows.
TEST_P(TeacherWindowControls, ChangeWhatIsShown)
{
    // Each case gets its own driver, and so its own report folder, overview and window.
    Driver driver;
    const ControlCase& control = GetParam();
    std::vector<std::function<void()>> steps;
    // Each step captures the driver by reference and its input by value, so the steps stay valid
    // while Run executes them.
    for (const auto& input : control.input)
        steps.push_back([&driver, input] { input(driver); });
    // A false result means the window closed before all the inputs were given.
    ASSERT_TRUE(driver.Run(steps));
    control.expect(driver);
    EXPECT_EQ(driver.Shown().dialog, std::nullopt);
}

// Names each instantiated test after its case, for example
// Cases/TeacherWindowControls.ChangeWhatIsShown/PeriodWeek.
INSTANTIATE_TEST_SUITE_P(Cases, TeacherWindowControls, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// The window underlines the tab of the section in view and the choices in force.
bool Underlined(Colour colour)
{
    // Treats a sampled pixel as underlined when it is strongly blue and weakly red: blue above
    // 0x70 and red below 0x60.
    return BlueOf(colour) > 0x70 && RedOf(colour) < 0x60;
}

TEST(TeacherWindow, MarksTheSectionInViewAndTheChoicesInForce)
{
    Driver driver;
    std::vector<bool> before;
    ASSERT_TRUE(driver.Run({
        [&] {
            // Records the underlines in the first picture, before any input: first tab, all time
            // and class-list order on; second tab and week off.
            for (const int code : std::vector<int> { '1', '2', 'a', 'w', kCodeClassList })
                before.push_back(Underlined(driver.FootOf(code)));
            driver.Click('2');
        },
        [&] { driver.Click('w'); },
    }));
    EXPECT_EQ(before, (std::vector<bool> { true, false, true, false, true }));
    EXPECT_FALSE(Underlined(driver.FootOf('1')));
    EXPECT_TRUE(Underlined(driver.FootOf('2')));
    EXPECT_FALSE(Underlined(driver.FootOf('a')));
    EXPECT_TRUE(Underlined(driver.FootOf('w')));
}

// The first picture has the bar with the whole class in class-list order over all the reports.
TEST(TeacherWindow, StartsWithTheWholeClassInClassListOrder)
{
    Driver driver;
    ASSERT_TRUE(driver.Run({}));
    EXPECT_EQ(driver.Window().SectionInView(), 0u);
    EXPECT_EQ(driver.MarkedInBar(), (std::vector<int> { 'a', kCodeClassList }));
    EXPECT_EQ(LessonNames(driver), driver.ClassList());
}

// The bar covers the pages that scroll under it: a click there never chooses a pupil whose
// name is hidden below.
TEST(TeacherWindow, PagesScrolledUnderTheBarTakeNoClicks)
{
    Driver driver;
    std::vector<std::function<void()>> steps;
    // Scans each of eight scroll positions from the top down to the centre row of the 'a' control,
    // every second pixel across. Each pupil code found there counts as a name hidden under the
    // bar.
    int hidden = 0;  // points of the bar over which a pupil's name lay
    for (int step = 0; step < 8; ++step)
        steps.push_back([&] {
            const std::optional<PagePoint> row = driver.Window().HotspotCentre('a');
            ASSERT_TRUE(row);
            for (int y = 0; y <= row->y; ++y)
                for (int x = 0; x < 2000; x += 2)
                    if (const std::optional<int> code = driver.Window().CodeAt({ x, y }))
                        hidden += *code >= kFirstPupilCode;
            // Down scrolls the pages, so the next step scans at a new offset.
            driver.Key(SDL_SCANCODE_DOWN);
        });
    ASSERT_TRUE(driver.Run(steps));
    EXPECT_EQ(hidden, 0);
}

// Esc closes the window, but only the dialog while one is open.
TEST(TeacherWindow, EscClosesTheDialogFirst)
{
    Driver driver;
    bool dialogShown = false;
    // P opens the dialog. The first Esc must close only the dialog, and the second closes the
    // window, so the last step never runs and Run returns false.
    EXPECT_FALSE(driver.Run({
        [&] { driver.Key(SDL_SCANCODE_P); },
        [&] {
            dialogShown = driver.Shown().dialog.has_value();
            driver.Key(SDL_SCANCODE_ESCAPE);
        },
        [&] {
            EXPECT_EQ(driver.Shown().dialog, std::nullopt);
            driver.Key(SDL_SCANCODE_ESCAPE);
        },
        [] { ADD_FAILURE() << "the window stayed open"; },
    }));
    EXPECT_TRUE(dialogShown);
}

// While the dialog is open, the bar and the pages take no clicks or keys.
TEST(TeacherWindow, DialogIsModal)
{
    Driver driver;
    ASSERT_TRUE(driver.Run({
        [&] { driver.Key(SDL_SCANCODE_P); },
        [&] {
            // With the dialog open, the bar's controls must not be reachable as hotspots.
            EXPECT_EQ(driver.Window().HotspotCentre('w'), std::nullopt);
            driver.Key(SDL_SCANCODE_W);
            driver.Key(SDL_SCANCODE_3);
            driver.Key(SDL_SCANCODE_R);
        },
    }));
    // None of the keys pressed under the dialog changed the period, section or order, and the
    // dialog is still open.
    EXPECT_EQ(driver.Overview().Filter().from, std::nullopt);
    EXPECT_EQ(driver.Window().SectionInView(), 0u);
    EXPECT_EQ(driver.Overview().Order(), PupilOrder::ClassList);
    EXPECT_TRUE(driver.Shown().dialog.has_value());
}

} // namespace
} // namespace pestrol
