/*
 * Computes the overview pages' figures from lists of ClassAttempt. OverviewFilter narrows the
 * attempts, PupilsOf and OrderedPupils fix the pupil order that every per-pupil page follows, and
 * the page builders reduce gathered times through SpreadOf. Attribute times count only from solved
 * attempts, and a time below kWorkedMs counts as right at once rather than as work. The per-pupil
 * builders rescan all attempts for each pupil, so their cost grows with pupils times attempts.
 */
#include "overview/ClassFigures.h"

#include "report/ReportText.h"

#include <algorithm>
#include <map>

namespace pestrol {
namespace {

// Basic Latin and Cyrillic in lower case, whatever the process's locale.
wchar_t Lower(wchar_t c)
{
    // Upper-case Basic Latin and А to Я sit 0x20 below their lower-case letters; Ё lies outside
    // that block and is mapped on its own.
    if ((c >= L'A' && c <= L'Z') || (c >= L'А' && c <= L'Я'))
        return static_cast<wchar_t>(c + 0x20);
    return c == L'Ё' ? L'ё' : c;
}

// Case folded, ё between е and ж, as a class list has it.
std::wstring SortKey(const std::wstring& name)
{
    std::wstring key;
    key.reserve(name.size());
    for (wchar_t c : name) {
        c = Lower(c);
        // Doubling every code leaves an odd gap after each letter: ё becomes е doubled plus one,
        // so it sorts after е and before ж, whose doubled code is one higher.
        key += c == L'ё' ? static_cast<wchar_t>(L'е' * 2 + 1) : static_cast<wchar_t>(c * 2);
    }
    return key;
}

bool Worked(const std::optional<std::int64_t>& ms)
{
    return ms && *ms >= kWorkedMs;
}

using WorkedTimes = std::array<std::vector<double>, kAttributeCount>;

void AddWorked(WorkedTimes& times, const ClassAttempt& attempt)
{
    if (!attempt.solved)
        return;
    for (int i = 0; i < kAttributeCount; ++i)
        if (Worked(attempt.attributeMs[i]))
            times[i].push_back(static_cast<double>(*attempt.attributeMs[i]));
}

std::array<Spread, kAttributeCount> SpreadsOf(WorkedTimes times)
{
    std::array<Spread, kAttributeCount> spreads;
    for (int i = 0; i < kAttributeCount; ++i)
        spreads[i] = SpreadOf(std::move(times[i]));
    return spreads;
}

AttributeFigure FigureOf(const std::vector<ClassAttempt>& attempts, int attribute)
{
    AttributeFigure figure;
    figure.attribute = attribute;
    std::vector<double> worked;
    for (const ClassAttempt& attempt : attempts) {
        const auto& ms = attempt.attributeMs[attribute];
        if (!attempt.solved || !ms)
            continue;
        // A solved attempt with a value falls in exactly one bucket: ignored, right at once (for
        // example 40 ms), or worked (for example 1500 ms goes into the spread).
        if (*ms == kNotCompared)
            ++figure.notCompared;
        else if (*ms < kWorkedMs)
            ++figure.rightAtOnce;
        else
            worked.push_back(static_cast<double>(*ms));
    }
    figure.worked = SpreadOf(std::move(worked));
    return figure;
}

bool Harder(const AttributeFigure& a, const AttributeFigure& b)
{
    // Attributes with worked times come before those without, whatever their medians.
    if ((a.worked.count == 0) != (b.worked.count == 0))
        return b.worked.count == 0;
    // Equal medians, or two attributes that both lack worked times, fall back to attribute order,
    // so the result does not depend on the sort's input order.
    if (a.worked.count != 0 && a.worked.median != b.worked.median)
        return a.worked.median > b.worked.median;
    return a.attribute < b.attribute;
}

bool SameDay(const ClassAttempt& attempt, const CivilDate& day)
{
    return attempt.start && attempt.start->date == day;
}

void AddToLesson(LessonRow& row, const ClassAttempt& attempt)
{
    ++row.started;
    row.solved += attempt.solved ? 1 : 0;
    // Totals come from any attempt that has one, solved or not; a missing instruction count adds
    // zero.
    if (attempt.totalSeconds)
        row.totals.push_back(*attempt.totalSeconds);
    row.instructionCalls += attempt.instructionCalls.value_or(0);
    row.workingNow = row.workingNow || attempt.live;
}

}  // namespace

bool OverviewFilter::Admits(const ClassAttempt& attempt) const
{
    // A name too long or odd for a worksheet is kept under the worksheet's form of it.
    if (pupil && attempt.pupil != *pupil && attempt.pupil != SheetName(*pupil))
        return false;
    // With no date limits, even an attempt without a start time is admitted; with either limit it
    // is not.
    if (!from && !to)
        return true;
    if (!attempt.start)
        return false;
    return (!from || attempt.start->date >= *from) && (!to || attempt.start->date <= *to);
}

std::vector<ClassAttempt> OverviewFilter::Select(const std::vector<ClassAttempt>& attempts) const
{
    std::vector<ClassAttempt> selected;
    std::copy_if(attempts.begin(), attempts.end(), std::back_inserter(selected),
        [this](const ClassAttempt& attempt) { return Admits(attempt); });
    return selected;
}

std::vector<std::wstring> PupilsOf(const std::vector<ClassAttempt>& attempts)
{
    // Keyed by the sort key and then by the name itself: repeated attempts of one pupil collapse
    // to one entry, while two spellings that fold alike both stay, in a fixed order.
    std::map<std::pair<std::wstring, std::wstring>, bool> sorted;
    for (const ClassAttempt& attempt : attempts)
        sorted[{ SortKey(attempt.pupil), attempt.pupil }] = true;
    std::vector<std::wstring> pupils;
    for (const auto& entry : sorted)
        pupils.push_back(entry.first.second);
    return pupils;
}

std::vector<std::wstring> OrderedPupils(const std::vector<ClassAttempt>& attempts, PupilOrder order)
{
    std::vector<std::wstring> pupils = PupilsOf(attempts);
    if (order == PupilOrder::ClassList)
        return pupils;
    std::map<std::wstring, std::vector<double>> totals;
    for (const ClassAttempt& attempt : attempts)
        if (attempt.solved && attempt.totalSeconds)
            totals[attempt.pupil].push_back(static_cast<double>(*attempt.totalSeconds));
    std::map<std::wstring, Spread> spreads;
    for (auto& [pupil, seconds] : totals)
        spreads[pupil] = SpreadOf(std::move(seconds));
    // A stable sort, so pupils with equal medians, and all pupils without a solved attempt, keep
    // their class-list order.
    std::stable_sort(pupils.begin(), pupils.end(), [&](const std::wstring& a, const std::wstring& b) {
        const auto sa = spreads.find(a);
        const auto sb = spreads.find(b);
        if ((sa == spreads.end()) != (sb == spreads.end()))
            return sb == spreads.end();
        // Here both pupils have spreads or neither does; neither gives false, which leaves them in
        // place.
        return sa != spreads.end() && sa->second.median > sb->second.median;
    });
    return pupils;
}

std::vector<AttributeFigure> HardAttributes(const std::vector<ClassAttempt>& attempts)
{
    std::vector<AttributeFigure> figures;
    for (int i = 0; i < kAttributeCount; ++i)
        figures.push_back(FigureOf(attempts, i));
    std::sort(figures.begin(), figures.end(), Harder);
    return figures;
}

PupilGrid PupilAttributeGrid(const std::vector<ClassAttempt>& attempts, PupilOrder order)
{
    PupilGrid grid;
    grid.pupils = OrderedPupils(attempts, order);
    WorkedTimes whole;
    for (const std::wstring& pupil : grid.pupils) {
        WorkedTimes own;
        for (const ClassAttempt& attempt : attempts)
            if (attempt.pupil == pupil) {
                AddWorked(own, attempt);
                // Each attempt belongs to exactly one listed pupil, so the class row counts it
                // once.
                AddWorked(whole, attempt);
            }
        grid.cells.push_back(SpreadsOf(std::move(own)));
    }
    grid.whole = SpreadsOf(std::move(whole));
    return grid;
}

std::vector<PupilProgress> Progress(const std::vector<ClassAttempt>& attempts, PupilOrder order)
{
    std::vector<PupilProgress> progress;
    for (const std::wstring& pupil : OrderedPupils(attempts, order)) {
        PupilProgress own { pupil, {}, std::nullopt };
        for (const ClassAttempt& attempt : attempts)
            if (attempt.pupil == pupil && attempt.solved && attempt.totalSeconds)
                own.points.push_back({ attempt.start, static_cast<double>(*attempt.totalSeconds) });
        // A change needs a first and a last point: totals of 300 and then 240 seconds give -60.
        if (own.points.size() >= 2)
            own.change = own.points.back().seconds - own.points.front().seconds;
        progress.push_back(std::move(own));
    }
    return progress;
}

std::vector<LessonRow> Lesson(const std::vector<ClassAttempt>& attempts, const CivilDate& day, PupilOrder order)
{
    // Filtered before ordering, so a needs-help order rests on this day's solved attempts alone,
    // and attempts without a start time drop out.
    std::vector<ClassAttempt> ofDay;
    std::copy_if(attempts.begin(), attempts.end(), std::back_inserter(ofDay),
        [&day](const ClassAttempt& attempt) { return SameDay(attempt, day); });
    std::vector<LessonRow> lesson;
    for (const std::wstring& pupil : OrderedPupils(ofDay, order)) {
        LessonRow row;
        row.pupil = pupil;
        for (const ClassAttempt& attempt : ofDay)
            if (attempt.pupil == pupil)
                AddToLesson(row, attempt);
        lesson.push_back(std::move(row));
    }
    return lesson;
}

}  // namespace pestrol
