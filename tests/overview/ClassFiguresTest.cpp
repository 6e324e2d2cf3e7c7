#include "overview/ClassFigures.h"
#include "platform/base/Utf8.h"
#include "report/ReportText.h"

#include <gtest/gtest.h>

namespace pestrol {
namespace {

constexpr int kSleeves = 1;  // "Длина рукавов"
constexpr int kBagIndex = 9;  // "Сумка"
constexpr int kTieColourIndex = 15;  // "Галстук цвет"

// A solved attempt where every attribute came right at once but those given.
ClassAttempt Solved(const std::wstring& pupil, int day, std::int64_t sleeves, std::int64_t bag,
    std::int64_t totalSeconds)
{
    ClassAttempt attempt;
    attempt.pupil = pupil;
    attempt.start = StartTime { { 2026, 12, day }, 10, 0 };
    attempt.attributeMs.fill(3);
    attempt.attributeMs[kSleeves] = sleeves;
    attempt.attributeMs[kBagIndex] = bag;
    attempt.attributeMs[kTieColourIndex] = kNotCompared;
    attempt.instructionCalls = 1;
    attempt.totalSeconds = totalSeconds;
    attempt.solved = attempt.finished = true;
    return attempt;
}

// Worked out by hand. Sleeves: 1000 2000 4000 8000 counted, 3 ms not: median 3000, lower
// quartile 1000 + 0.75 × 1000, upper 4000 + 0.25 × 4000. Bag: 200 250 10000 counted, 150
// and 199 below the line: median 250, quartiles 225 and 5125. The unsolved attempt's 99999
// counts nowhere.
std::vector<ClassAttempt> SmallClass()
{
    ClassAttempt unsolved;
    unsolved.pupil = L"Борис";
    unsolved.start = StartTime { { 2026, 12, 10 }, 11, 0 };
    unsolved.attributeMs[kSleeves] = 99999;
    unsolved.live = true;
    return {
        Solved(L"Борис", 1, 1000, 10000, 300),
        Solved(L"анна", 1, 2000, 150, 200),
        Solved(L"Ёлкин", 1, 4000, 199, 100),
        Solved(L"анна", 10, 8000, 200, 120),
        Solved(L"Егор", 10, 3, 250, 90),
        unsolved,
    };
}

struct FigureCase {
    int attribute;
    std::size_t worked, rightAtOnce;
    double median, q1, q3;
};

void ExpectFigure(const AttributeFigure& figure, const FigureCase& expected)
{
    SCOPED_TRACE(expected.attribute);
    EXPECT_EQ(figure.attribute, expected.attribute);
    EXPECT_EQ(figure.worked.count, expected.worked);
    EXPECT_EQ(figure.rightAtOnce, expected.rightAtOnce);
    EXPECT_DOUBLE_EQ(figure.worked.median, expected.median);
    EXPECT_DOUBLE_EQ(figure.worked.q1, expected.q1);
    EXPECT_DOUBLE_EQ(figure.worked.q3, expected.q3);
}

TEST(ClassFigures, HardAttributesCountOnlyWorkedTimesOfSolvedAttempts)
{
    const std::vector<AttributeFigure> figures = HardAttributes(SmallClass());
    ASSERT_EQ(figures.size(), std::size_t(kAttributeCount));
    ExpectFigure(figures[0], { kSleeves, 4, 1, 3000, 1750, 5000 });
    ExpectFigure(figures[1], { kBagIndex, 3, 2, 250, 225, 5125 });
    // Nobody worked on the rest: attribute order, the one never compared among them.
    EXPECT_EQ(figures[2].attribute, 0);
    EXPECT_EQ(figures[2].rightAtOnce, 5u);
    const auto tie = std::find_if(figures.begin(), figures.end(),
        [](const AttributeFigure& f) { return f.attribute == kTieColourIndex; });
    EXPECT_EQ(tie->notCompared, 5u);
    EXPECT_EQ(tie->worked.count + tie->rightAtOnce, 0u);
}

TEST(ClassFigures, SpreadOfOneAndOfNone)
{
    EXPECT_EQ(SpreadOf({}).count, 0u);
    const Spread one = SpreadOf({ 7 });
    EXPECT_EQ(one.count, 1u);
    EXPECT_DOUBLE_EQ(one.q1, 7);
    EXPECT_DOUBLE_EQ(one.q3, 7);
}

TEST(ClassFigures, PupilsInClassListOrder)
{
    const std::vector<std::wstring> expected = { L"анна", L"Борис", L"Егор", L"Ёлкин" };
    EXPECT_EQ(PupilsOf(SmallClass()), expected);
}

TEST(ClassFigures, GridHoldsEachPupilsWorkedTimesBesideTheClass)
{
    const PupilGrid grid = PupilAttributeGrid(SmallClass());
    ASSERT_EQ(grid.cells.size(), 4u);
    EXPECT_DOUBLE_EQ(grid.cells[0][kSleeves].median, 5000);  // анна: 2000 and 8000
    EXPECT_EQ(grid.cells[0][kBagIndex].count, 1u);  // 150 is below the line
    EXPECT_EQ(grid.cells[1][kSleeves].count, 1u);  // Борис's unsolved attempt is left out
    EXPECT_EQ(grid.cells[2][kSleeves].count, 0u);  // Егор: 3 ms
    EXPECT_DOUBLE_EQ(grid.whole[kSleeves].median, 3000);
}

TEST(ClassFigures, ProgressFromFirstToLastSolvedAttempt)
{
    const std::vector<PupilProgress> progress = Progress(SmallClass());
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0].pupil, L"анна");
    ASSERT_EQ(progress[0].points.size(), 2u);
    EXPECT_EQ(progress[0].change, -80.0);
    EXPECT_EQ(progress[1].points.size(), 1u);
    EXPECT_EQ(progress[1].change, std::nullopt);
}

TEST(ClassFigures, LessonOfOneDay)
{
    const std::vector<LessonRow> lesson = Lesson(SmallClass(), { 2026, 12, 10 });
    ASSERT_EQ(lesson.size(), 3u);
    EXPECT_EQ(lesson[0].pupil, L"анна");
    EXPECT_EQ(lesson[0].totals, std::vector<std::int64_t> { 120 });
    EXPECT_EQ(lesson[1].pupil, L"Борис");
    EXPECT_EQ(lesson[1].started, 1u);
    EXPECT_EQ(lesson[1].solved, 0u);
    EXPECT_TRUE(lesson[1].workingNow);
    EXPECT_EQ(lesson[2].pupil, L"Егор");
    EXPECT_EQ(lesson[2].instructionCalls, 1);
}

// SmallClass with a tie, a median that is not the mean, and a pupil without a solved
// attempt. Medians of the solved attempts' totals: Борис 300, Ева 20 (of 10, 20 and 1000:
// its mean, 343, would put her first), анна 160 (200 and 120), Дина 100 = Ёлкин 100,
// Егор 90; Вера none.
std::vector<ClassAttempt> RankedClass()
{
    std::vector<ClassAttempt> attempts = SmallClass();
    for (std::int64_t total : { 10, 20, 1000 })
        attempts.push_back(Solved(L"Ева", 2, 500, 500, total));
    attempts.push_back(Solved(L"Дина", 2, 500, 500, 100));
    ClassAttempt unsolved;
    unsolved.pupil = L"Вера";
    unsolved.start = StartTime { { 2026, 12, 10 }, 9, 0 };
    attempts.push_back(unsolved);
    return attempts;
}

TEST(ClassFigures, PupilsWhoNeedHelpFirstOnlyWhenAsked)
{
    const std::vector<std::wstring> classList = { L"анна", L"Борис", L"Вера", L"Дина", L"Ева", L"Егор", L"Ёлкин" };
    const std::vector<std::wstring> needsHelp = { L"Борис", L"анна", L"Дина", L"Ёлкин", L"Егор", L"Ева", L"Вера" };
    EXPECT_EQ(OrderedPupils(RankedClass(), PupilOrder::ClassList), classList);
    EXPECT_EQ(OrderedPupils(RankedClass(), PupilOrder::NeedsHelp), needsHelp);
    const PupilGrid grid = PupilAttributeGrid(RankedClass(), PupilOrder::NeedsHelp);
    EXPECT_EQ(grid.pupils, needsHelp);
    EXPECT_DOUBLE_EQ(grid.cells[1][kSleeves].median, 5000);  // анна's row moved with her
    std::vector<std::wstring> progress;
    for (const PupilProgress& pupil : Progress(RankedClass(), PupilOrder::NeedsHelp))
        progress.push_back(pupil.pupil);
    EXPECT_EQ(progress, needsHelp);
    EXPECT_EQ(Progress(RankedClass()).front().pupil, L"анна");
}

// The lesson ranks by its own day: Борис, slowest overall, has no solved attempt on the 10th.
TEST(ClassFigures, LessonRanksByTheDaysAttempts)
{
    std::vector<std::wstring> lesson;
    for (const LessonRow& row : Lesson(RankedClass(), { 2026, 12, 10 }, PupilOrder::NeedsHelp))
        lesson.push_back(row.pupil);
    EXPECT_EQ(lesson, (std::vector<std::wstring> { L"анна", L"Егор", L"Борис", L"Вера" }));
}

TEST(ClassFigures, FilterBySpanAndPupil)
{
    OverviewFilter filter;
    filter.from = CivilDate { 2026, 12, 2 };
    EXPECT_EQ(filter.Select(SmallClass()).size(), 3u);
    filter.to = CivilDate { 2026, 12, 9 };
    EXPECT_EQ(filter.Select(SmallClass()).size(), 0u);
    OverviewFilter one;
    one.pupil = L"анна";
    EXPECT_EQ(one.Select(SmallClass()).size(), 2u);
    ClassAttempt undated;
    EXPECT_TRUE(OverviewFilter {}.Admits(undated));
    EXPECT_FALSE(filter.Admits(undated));
}

// A typed name too long for a worksheet's name is kept under a shortened one with a hash:
// the teacher asks for the pupil by the name the pupil typed, or by the worksheet's.
TEST(ClassFigures, PupilFoundByTypedNameOrWorksheetName)
{
    const std::wstring typed = L"Александра Константиновна Преображенская";
    const ClassAttempt attempt = Solved(SheetName(typed), 3, 4000, 900, 60);
    ASSERT_NE(attempt.pupil, typed);
    for (const std::wstring& asked : { typed, SheetName(typed) }) {
        OverviewFilter one;
        one.pupil = asked;
        EXPECT_TRUE(one.Admits(attempt)) << ToUtf8(asked);
    }
    OverviewFilter other;
    other.pupil = L"Александра Константиновна";
    EXPECT_FALSE(other.Admits(attempt));
}

}  // namespace
}  // namespace pestrol
