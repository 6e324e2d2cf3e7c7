/*
 * Lays out the class overview through one PageBuilder: OverviewPages runs the five sections in a
 * fixed order, each starting its own page and drawing at the builder's Y, which it moves down
 * after each row. The figure sections take the attempts that pass the request's filter. The lesson
 * section filters by pupil only. Each pupil name goes through PupilListing, which adds a click
 * hotspot keyed to the pupil's place in a class list built from all attempts. Row helpers call
 * Reserve before drawing, so a row never crosses the page bottom and table headings repeat on each
 * new page.
 */
#include "overview/OverviewPages.h"

#include "overview/PageBuilder.h"
#include "platform/pages/PageCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pestrol {
namespace {

// Caps the rows of the problems table; the rest are counted in one closing line.
constexpr std::size_t kMostProblemsShown = 1000;
// Height of one table row in points; Headings also uses it as the least heading height.
constexpr double kRow = 16;

using Align = PageText::Align;

// Builds the period line beside each page's section name. No bounds gives the whole report and
// equal bounds give one date; otherwise the "с" and "по" parts appear as set, and a pupil filter
// is appended. With only `from` set, the text keeps a trailing space.
std::wstring PeriodText(const OverviewFilter& filter)
{
    std::wstring text;
    if (!filter.from && !filter.to)
        text = L"весь отчёт";
    else if (filter.from && filter.to && *filter.from == *filter.to)
        text = filter.from->Text();
    else
        text = (filter.from ? L"с " + filter.from->Text() + L" " : L"")
            + (filter.to ? L"по " + filter.to->Text() : L"");
    if (filter.pupil)
        text += L", ученик: " + *filter.pupil;
    return text;
}

// Column headings in bold with a rule below; the columns' x and width.
struct Column {
    double x;
    double width;
    std::wstring name;
    Align align = Align::Left;
};

// Headings are drawn wrapped (the false flag, unlike Text's shortened lines). So each is measured
// at its column width, and the tallest sets the advance, at least kRow. The rule then sits 3
// points above the new Y, under the headings.
void Headings(PageBuilder& pages, const std::vector<Column>& columns)
{
    double height = 0;
    for (const Column& c : columns) {
        pages.Add(PageText { c.x, pages.Y(), c.width, c.name, 8.5, true, c.align, false, kOpaqueBlack });
        height = std::max(height, MeasureText(c.name, 8.5, true, c.width).height);
    }
    pages.Advance(std::max(kRow, height + 5));
    pages.Add(PageLine { kMargin, pages.Y() - 3, kMargin + kContentWidth, pages.Y() - 3, kMidGrey, 0.5 });
}

// A row of a table whose headings repeat on every page.
void TableRow(PageBuilder& pages, const std::vector<Column>& columns, double height)
{
    // Must run before the row is drawn at Y: when Reserve opens a page, the headings go first and
    // the row lands below them.
    if (pages.Reserve(height))
        Headings(pages, columns);
}

// What the pages that list pupils share: the class list their names' hotspots count in,
// and the order the pupils come in.
struct PupilListing {
    // Every pupil's name from all the class's attempts; a name's index here gives its hotspot
    // code.
    std::vector<std::wstring> classList;
    PupilOrder order;

    // A pupil's name the window's user may click to see the pupil alone.
    void Name(PageBuilder& pages, double x, double y, double width, const std::wstring& name, double points,
        bool bold = false) const
    {
        pages.Text(x, y, width, name, points, bold);
        const auto found = std::find(classList.begin(), classList.end(), name);
        // A name missing from the class list stays plain text.
        if (found == classList.end())
            return;
        // The hotspot spans the measured name, clipped to the column, from 2 points above y to
        // about 1.4 line heights below. For example, the third name in classList gets code
        // kFirstPupilCode + 2.
        const double shown = std::min(width, MeasureText(name, points, bold).width);
        pages.Add(PageHotspot { x, y - 2, shown, points * 1.4 + 2,
            kFirstPupilCode + static_cast<int>(found - classList.begin()), false });
    }

    // Says the order when it is not the class list's.
    void Note(PageBuilder& pages, const wchar_t* over) const
    {
        // Only the needs-help order is explained; `over` names the span the medians cover, such as
        // the lesson day or the period.
        if (order == PupilOrder::NeedsHelp)
            pages.Paragraph(std::wstring(L"Сначала те, кому трудно: по медиане общего времени решённой попытки ")
                + over + L", самые долгие выше; ученики без решённых попыток — в конце.");
    }
};

// One row per pupil with attempts started on `day`, from Lesson() in the listing's order, with
// that pupil's per-attempt totals joined by commas.
void LessonSection(PageBuilder& pages, const std::vector<ClassAttempt>& attempts, const CivilDate& day,
    const PupilListing& listing)
{
    pages.StartSection(L"Урок " + day.Text());
    pages.Paragraph(L"Попытки, начатые в этот день. «Работает сейчас»: программа ученика открыта и "
                    L"попытка ещё не закончена; строки появляются, пока идёт урок.");
    listing.Note(pages, L"в этот день");
    pages.Advance(8);
    const std::vector<Column> columns = {
        { kMargin, 190, L"Ученик" }, { kMargin + 195, 55, L"Начато", Align::Right },
        { kMargin + 255, 55, L"Решено", Align::Right }, { kMargin + 325, 250, L"Время каждой попытки" },
        { kMargin + 580, 70, L"Вызовы F1", Align::Right }, { kMargin + 660, 110, L"Сейчас" },
    };
    Headings(pages, columns);
    const std::vector<LessonRow> lesson = Lesson(attempts, day, listing.order);
    // The notice is drawn without moving Y, since the loop after it draws nothing.
    if (lesson.empty())
        pages.Text(kMargin, pages.Y(), kContentWidth, L"В этот день попыток нет.", 9);
    for (const LessonRow& row : lesson) {
        TableRow(pages, columns, kRow);
        std::wstring totals;
        for (std::int64_t seconds : row.totals)
            totals += (totals.empty() ? L"" : L", ") + MinutesText(static_cast<double>(seconds));
        const double y = pages.Y();
        listing.Name(pages, columns[0].x, y, columns[0].width, row.pupil, 9);
        pages.Text(columns[1].x, y, columns[1].width, std::to_wstring(row.started), 9, false, Align::Right);
        pages.Text(columns[2].x, y, columns[2].width, std::to_wstring(row.solved), 9, false, Align::Right);
        // A dash when the pupil has no totals for the day.
        pages.Text(columns[3].x, y, columns[3].width, totals.empty() ? L"—" : totals);
        pages.Text(columns[4].x, y, columns[4].width, std::to_wstring(row.instructionCalls), 9, false, Align::Right);
        if (row.workingNow)
            pages.Text(columns[5].x, y, columns[5].width, L"● работает", 9, true);
        pages.Advance(kRow);
    }
}

// A round step for an axis that reaches `most` in a few steps.
double AxisStep(double most)
{
    // Aims at about five steps and rounds up to 1, 2 or 5 times a power of ten. For most = 7,3 the
    // rough step is 1,46, the power is 1, and the step is 2. Values below 1 count as 1.
    const double rough = std::max(most, 1.0) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double step : { 1.0, 2.0, 5.0, 10.0 })
        if (step * power >= rough)
            return step * power;
    return 10 * power;
}

// One bar per attribute on a shared axis: the box spans the quartiles and the thick line marks the
// median, with the same numbers repeated in the columns to the right. Times are in milliseconds.
void HardAttributesSection(PageBuilder& pages, const std::vector<ClassAttempt>& attempts)
{
    pages.StartSection(L"Трудные свойства");
    pages.Paragraph(
        L"Время свойства — сколько ученик работал, пока это свойство не стало верным. Считаются "
        L"решённые попытки и времена от 0,2 с. Свойство, верное с самого начала попытки или ставшее "
        L"верным тем же щелчком, что и другое, получает несколько миллисекунд: такие попытки не "
        L"делают свойство «лёгким» и показаны отдельно («сразу верно»). Полоса — от нижней до "
        L"верхней четверти времён (половина попыток), черта — медиана. «Не сравн.»: свойство не "
        L"сравнивалось (длина волос без волос, цвет галстука без галстука).");
    pages.Advance(8);
    const std::vector<AttributeFigure> figures = HardAttributes(attempts);
    double most = 0;
    for (const AttributeFigure& f : figures)
        most = std::max(most, f.worked.q3);
    // The step is chosen in seconds and scaled back to milliseconds. With the largest upper
    // quartile at 7300 ms, the step is 2000 ms and the scale ends at 8000 ms: a whole number of
    // steps, at least one step long.
    const double step = AxisStep(most / 1000) * 1000;
    const double scaleMax = std::max(step, std::ceil(most / step) * step);
    const double barX = kMargin + 130;
    const double barWidth = 330;
    const std::vector<Column> columns = {
        { kMargin, 125, L"Свойство" }, { barX, barWidth, L"Время, с" },
        { kMargin + 470, 60, L"Медиана", Align::Right }, { kMargin + 535, 80, L"Четверти", Align::Right },
        { kMargin + 620, 45, L"Попыток", Align::Right }, { kMargin + 670, 50, L"Сразу верно", Align::Right },
        { kMargin + 725, 45, L"Не сравн.", Align::Right },
    };
    Headings(pages, columns);
    const double rowHeight = 20;
    const double top = pages.Y();
    // The +1 lets the tick at scaleMax still be drawn despite rounding in the repeated addition.
    // Grid lines span kAttributeCount rows, and the labels sit below them.
    for (double tick = 0; tick <= scaleMax + 1; tick += step) {
        const double x = barX + barWidth * tick / scaleMax;
        pages.Add(PageLine { x, top, x, top + rowHeight * kAttributeCount, kLightGrey, 0.5 });
        pages.Text(x - 20, top + rowHeight * kAttributeCount + 2, 40, SecondsText(tick), 7, false,
            Align::Centre, kDarkGrey);
    }
    for (const AttributeFigure& f : figures) {
        const double y = pages.Y();
        pages.Text(kMargin, y + 4, 125, std::wstring(kAttributeLabels[f.attribute]));
        // An attribute with no counted times gets no bar and no median or quartile text, but its
        // counts are still shown.
        if (f.worked.count > 0) {
            const double x1 = barX + barWidth * f.worked.q1 / scaleMax;
            const double x3 = barX + barWidth * f.worked.q3 / scaleMax;
            const double xm = barX + barWidth * f.worked.median / scaleMax;
            // A width of at least 1 point keeps the bar visible when both quartiles are equal.
            pages.Add(PageBox { x1, y + 4, std::max(x3 - x1, 1.0), rowHeight - 8, kMidGrey, kDarkGrey, 0.5 });
            pages.Add(PageLine { xm, y + 2, xm, y + rowHeight - 2, kOpaqueBlack, 2 });
            pages.Text(columns[2].x, y + 4, columns[2].width, SecondsText(f.worked.median), 9, true, Align::Right);
            pages.Text(columns[3].x, y + 4, columns[3].width,
                SecondsText(f.worked.q1) + L"–" + SecondsText(f.worked.q3), 9, false, Align::Right);
        }
        pages.Text(columns[4].x, y + 4, columns[4].width, std::to_wstring(f.worked.count), 9, false, Align::Right);
        pages.Text(columns[5].x, y + 4, columns[5].width, std::to_wstring(f.rightAtOnce), 9, false, Align::Right);
        pages.Text(columns[6].x, y + 4, columns[6].width, std::to_wstring(f.notCompared), 9, false, Align::Right);
        pages.Advance(rowHeight);
    }
}

// Darker where the pupil needs longer than the class: a printout in grey still tells.
Colour CellShade(const Spread& own, const Spread& whole, Colour& text)
{
    // The text colour is set before any return, so the early returns leave it black.
    text = kOpaqueBlack;
    if (own.count == 0 || whole.count == 0 || whole.median <= 0)
        return 0;
    // With a class median of 1000 ms, a pupil median of 1800 (ratio 1,8) gives a dark cell with
    // white text, 1200 (1,2) a light one, and 1100 no shade.
    const double ratio = own.median / whole.median;
    if (ratio >= 1.5) {
        text = kWhite;
        return kDarkGrey;
    }
    if (ratio >= 1.15)
        return kLightGrey;
    return 0;
}

void GridCell(PageBuilder& pages, double x, double y, double width, const Spread& own, const Spread& whole)
{
    Colour text = kOpaqueBlack;
    const Colour shade = CellShade(own, whole, text);
    pages.Add(PageBox { x, y, width, kRow, shade, kLightGrey, 0.5 });
    pages.Text(x, y + 3.5, width, own.count == 0 ? L"·" : SecondsText(own.median), 7.5, false, Align::Centre, text);
}

// Pupils run down and attributes across, each cell shaded against the class figure for its
// attribute. The headings are drawn by a lambda so they can repeat on each new page.
void GridSection(PageBuilder& pages, const std::vector<ClassAttempt>& attempts, const PupilListing& listing)
{
    pages.StartSection(L"Ученики и свойства");
    pages.Paragraph(L"В клетке — медиана времени ученика на свойство, в секундах (те же правила, что "
                    L"на странице «Трудные свойства»). Тёмная клетка: в полтора раза дольше класса и "
                    L"больше, серая: на 15 % дольше и больше. Точка — нет времён.");
    listing.Note(pages, L"за период");
    pages.Advance(6);
    const PupilGrid grid = PupilAttributeGrid(attempts, listing.order);
    const double nameWidth = 128;
    // The attribute columns share the content width left after the name column: 770 − 128 = 642
    // points.
    const double cell = (kContentWidth - nameWidth) / kAttributeCount;
    auto headings = [&] {
        const double y = pages.Y();
        for (int i = 0; i < kAttributeCount; ++i)
            pages.Add(PageText { kMargin + nameWidth + i * cell, y, cell, std::wstring(kAttributeLabels[i]),
                6.5, true, Align::Centre, false, kOpaqueBlack });
        pages.Advance(30);
    };
    headings();
    // The loop runs one step past the pupils. That last pass draws the "Весь класс" row, whose
    // cells are compared with themselves (ratio 1) and so stay unshaded.
    for (std::size_t p = 0; p <= grid.pupils.size(); ++p) {
        if (pages.Reserve(kRow))
            headings();
        const bool whole = p == grid.pupils.size();
        const double y = pages.Y();
        if (whole)
            pages.Text(kMargin, y + 3.5, nameWidth - 4, L"Весь класс", 8.5, true);
        else
            listing.Name(pages, kMargin, y + 3.5, nameWidth - 4, grid.pupils[p], 8.5);
        for (int i = 0; i < kAttributeCount; ++i)
            GridCell(pages, kMargin + nameWidth + i * cell, y, cell, whole ? grid.whole[i] : grid.cells[p][i],
                grid.whole[i]);
        pages.Advance(kRow);
    }
}

// Draws one framed chart in a w×h tile. The name and change line sit at the top, then the pupil's
// solved attempts as points spaced evenly by order, all on the shared `most` scale.
void ProgressChart(PageBuilder& pages, const PupilListing& listing, const PupilProgress& pupil, double x,
    double y, double w, double h, double most)
{
    pages.Add(PageBox { x, y, w - 8, h - 8, 0, kLightGrey, 0.5 });
    listing.Name(pages, x + 4, y + 3, w - 16, pupil.pupil, 9, true);
    std::wstring change = L"решённых попыток: " + std::to_wstring(pupil.points.size());
    if (pupil.change) {
        const double first = pupil.points.front().seconds;
        change = MinutesText(first) + L" → " + MinutesText(pupil.points.back().seconds);
        // The percentage is the change over the first total. A first total of 300 s with a change
        // of −60 gives " (−20 %)", and a zero change shows "−0 %". With a first total of 0, no
        // percentage is added.
        if (first > 0)
            change += L" (" + std::wstring(*pupil.change <= 0 ? L"−" : L"+")
                + std::to_wstring(static_cast<int>(std::lround(std::fabs(*pupil.change) * 100 / first))) + L" %)";
    }
    pages.Text(x + 4, y + 16, w - 16, change, 8, false, Align::Left, kDarkGrey);
    const double cx = x + 30, cy = y + 32, cw = w - 46, ch = h - 58;
    pages.Add(PageLine { cx, cy + ch, cx + cw, cy + ch, kMidGrey, 0.5 });
    pages.Text(x + 2, cy - 3, 26, MinutesText(most), 6.5, false, Align::Right, kDarkGrey);
    pages.Text(x + 2, cy + ch - 6, 26, L"0", 6.5, false, Align::Right, kDarkGrey);
    const std::size_t n = pupil.points.size();
    auto at = [&](std::size_t i) {
        // A single point sits in the middle; values above `most` are capped at the chart's top.
        const double px = cx + (n <= 1 ? cw / 2 : cw * static_cast<double>(i) / static_cast<double>(n - 1));
        return std::pair { px, cy + ch - ch * std::min(pupil.points[i].seconds / most, 1.0) };
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto [px, py] = at(i);
        if (i > 0) {
            const auto [qx, qy] = at(i - 1);
            pages.Add(PageLine { qx, qy, px, py, kOpaqueBlack, 1 });
        }
        pages.Add(PageBox { px - 1.5, py - 1.5, 3, 3, kOpaqueBlack, 0, 0 });
    }
    // Dates are written only when both the first and the last point have a start.
    if (n > 0 && pupil.points.front().start && pupil.points.back().start) {
        pages.Text(cx - 10, cy + ch + 2, cw / 2, pupil.points.front().start->date.Text(), 6.5, false, Align::Left, kDarkGrey);
        pages.Text(cx + cw / 2 + 10, cy + ch + 2, cw / 2, pupil.points.back().start->date.Text(), 6.5, false,
            Align::Right, kDarkGrey);
    }
}

// Charts go four to a row on one scale: the largest total, at least 60 s, rounded up to whole
// minutes, so 130 s gives 180 s.
void ProgressSection(PageBuilder& pages, const std::vector<ClassAttempt>& attempts, const PupilListing& listing)
{
    pages.StartSection(L"Успехи");
    pages.Paragraph(L"Общее время каждой решённой попытки по порядку, у всех учеников в одном масштабе; "
                    L"над графиком — первая и последняя попытки периода и изменение.");
    listing.Note(pages, L"за период");
    pages.Advance(6);
    const std::vector<PupilProgress> progress = Progress(attempts, listing.order);
    double most = 60;
    for (const PupilProgress& p : progress)
        for (const ProgressPoint& point : p.points)
            most = std::max(most, point.seconds);
    most = std::ceil(most / 60) * 60;
    constexpr int kColumns = 4;
    const double w = kContentWidth / kColumns;
    const double h = 150;
    for (std::size_t i = 0; i < progress.size(); ++i) {
        // Y moves down one tile before each new row, and Reserve then keeps the whole row of tiles
        // on one page. All charts of a row share the same Y.
        if (i % kColumns == 0 && i > 0)
            pages.Advance(h);
        if (i % kColumns == 0)
            pages.Reserve(h);
        ProgressChart(pages, listing, progress[i], kMargin + w * static_cast<double>(i % kColumns), pages.Y(), w, h, most);
    }
}

// Each row is as tall as its wrapped "what" text plus 3 points; the "where" text is one shortened
// line.
void ProblemsSection(PageBuilder& pages, const std::vector<DataProblem>& problems)
{
    pages.StartSection(L"Ошибки в данных");
    pages.Paragraph(problems.empty() ? L"Всё прочитано, ничего не пропущено."
                                     : L"Что пропущено или выглядит неверно, и почему. Остальное учтено.");
    pages.Advance(6);
    const std::vector<Column> columns = { { kMargin, 330, L"Где" }, { kMargin + 340, 430, L"Что" } };
    // With no problems, only the paragraph is shown, without headings.
    if (!problems.empty())
        Headings(pages, columns);
    const std::size_t shown = std::min(problems.size(), kMostProblemsShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const double height = MeasureText(problems[i].what, 8.5, false, columns[1].width).height + 3;
        TableRow(pages, columns, height);
        pages.Text(columns[0].x, pages.Y(), columns[0].width, problems[i].where, 8.5);
        pages.Add(PageText { columns[1].x, pages.Y(), columns[1].width, problems[i].what, 8.5, false,
            Align::Left, false, kOpaqueBlack });
        pages.Advance(height);
    }
    if (shown < problems.size())
        pages.Paragraph(L"…и ещё " + std::to_wstring(problems.size() - shown) + L" (показаны первые "
            + std::to_wstring(shown) + L").");
}

}  // namespace

std::wstring MinutesText(double seconds)
{
    // Rounded to whole seconds first: 65,4 gives 65, written "1:05".
    const long whole = std::lround(seconds);
    wchar_t text[32];
    std::swprintf(text, 32, L"%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::wstring SecondsText(double milliseconds)
{
    // Rounds to tenths of a second: 12345 ms gives 123 tenths, written "12,3".
    const long tenths = std::lround(milliseconds / 100);
    return std::to_wstring(tenths / 10) + L"," + std::to_wstring(tenths % 10);
}

PageSet OverviewPages(const ClassData& data, const OverviewRequest& request)
{
    // The figure sections use the full filter. The lesson section uses only its pupil part, so the
    // lesson day is not cut off by the period.
    const std::vector<ClassAttempt> selected = request.filter.Select(data.attempts);
    OverviewFilter pupilOnly;
    pupilOnly.pupil = request.filter.pupil;
    // The class list comes from all attempts, not the selection, so a pupil's hotspot code does
    // not depend on the filter.
    const PupilListing listing { PupilsOf(data.attempts), request.order };
    PageBuilder pages(request.heading, PeriodText(request.filter));
    // Each section calls StartSection once, in the order of OverviewSection, so sectionStarts can
    // be indexed by that enum.
    LessonSection(pages, pupilOnly.Select(data.attempts), request.lessonDay, listing);
    HardAttributesSection(pages, selected);
    GridSection(pages, selected, listing);
    ProgressSection(pages, selected, listing);
    ProblemsSection(pages, data.problems);
    PageSet set;
    set.sectionStarts = pages.SectionStarts();
    set.pages = pages.Finish();
    return set;
}

}  // namespace pestrol
