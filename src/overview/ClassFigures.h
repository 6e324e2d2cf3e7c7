#pragma once

// What the overview's pages show, worked out from the class's attempts: which attributes
// take the class longest, each pupil against the class, each pupil's progress, and the
// lesson of one day.

#include "overview/ClassAttempt.h"
#include "overview/Spread.h"

#include <optional>
#include <string>
#include <vector>

namespace pestrol {

// An attribute's time below this is no work on it. The exercise times an attribute from the
// last moment any attribute came right: one that was right from the start of the attempt,
// or came right with the same click as another, gets the few milliseconds between two
// readings. Counting those would make an attribute that is often right by chance look easy.
constexpr std::int64_t kWorkedMs = 200;

// Which attempts a page covers: a span of days (both ends included) and one pupil or all.
// An attempt without a readable start time belongs to no span, so to no limited period.
struct OverviewFilter {
    std::optional<CivilDate> from;
    std::optional<CivilDate> to;
    std::optional<std::wstring> pupil;  // as typed, or its worksheet's name

    bool Admits(const ClassAttempt& attempt) const;
    std::vector<ClassAttempt> Select(const std::vector<ClassAttempt>& attempts) const;
};

// The pupils' names in the order a class list has them (case aside, ё beside е).
std::vector<std::wstring> PupilsOf(const std::vector<ClassAttempt>& attempts);

// How the pages that list pupils order them: as the class list, or those who need help first.
enum class PupilOrder { ClassList, NeedsHelp };

// The pupils of the attempts in that order. Who needs help: the longest median total time
// of a solved attempt first; pupils without a solved attempt last; ties as in the class list.
std::vector<std::wstring> OrderedPupils(const std::vector<ClassAttempt>& attempts, PupilOrder order);

struct AttributeFigure {
    int attribute = 0;  // index in attribute order
    Spread worked;  // milliseconds, over the solved attempts' times of kWorkedMs and more
    std::size_t rightAtOnce = 0;  // solved attempts whose time was below kWorkedMs
    std::size_t notCompared = 0;  // solved attempts where the match ignored it
};

// Every attribute, the one the class needs longest for first (by the median of the worked
// times); attributes nobody had to work on come last, in attribute order.
std::vector<AttributeFigure> HardAttributes(const std::vector<ClassAttempt>& attempts);

// Each pupil's worked times per attribute beside the class's.
struct PupilGrid {
    std::vector<std::wstring> pupils;
    std::vector<std::array<Spread, kAttributeCount>> cells;  // one row per pupil
    std::array<Spread, kAttributeCount> whole;
};
PupilGrid PupilAttributeGrid(const std::vector<ClassAttempt>& attempts, PupilOrder order = PupilOrder::ClassList);

// One solved attempt with its total time, in the order of the pupil's rows.
struct ProgressPoint {
    std::optional<StartTime> start;
    double seconds = 0;
};
struct PupilProgress {
    std::wstring pupil;
    std::vector<ProgressPoint> points;
    // Last minus first, in seconds: negative when the pupil got faster; none below two points.
    std::optional<double> change;
};
std::vector<PupilProgress> Progress(const std::vector<ClassAttempt>& attempts,
    PupilOrder order = PupilOrder::ClassList);

// One pupil's work on one day.
struct LessonRow {
    std::wstring pupil;
    std::size_t started = 0;
    std::size_t solved = 0;
    std::vector<std::int64_t> totals;  // seconds of each finished attempt, in order
    std::int64_t instructionCalls = 0;
    bool workingNow = false;  // an attempt of a run still writing
};
// Ordered by the day's attempts alone.
std::vector<LessonRow> Lesson(const std::vector<ClassAttempt>& attempts, const CivilDate& day,
    PupilOrder order = PupilOrder::ClassList);

}  // namespace pestrol
