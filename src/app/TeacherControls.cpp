/*
 * Lays out the controls for printing class results as Pages of boxes, texts and clickable
 * hotspots. ControlBar makes a two-row bar with sections, Print, the period, the pupil and the
 * order; PrinterDialog makes the printer choice. Both place framed controls with ControlRow, which
 * moves a pen left to right and gives each control a hotspot. The hotspot carries the code a click
 * answers and whether that control is the choice in force. Widths come from MeasureText, so every
 * control fits its real label.
 */
#include "app/TeacherControls.h"

#include "overview/PageBuilder.h"
#include "platform/pages/PageCanvas.h"

#include <algorithm>

namespace pestrol {
namespace {

constexpr double kBarWidth = kPageWidth + 2 * kPageGapPoints;
constexpr double kRowHeight = 20;
constexpr double kLabelPoints = 10;
constexpr double kKeyPoints = 8;
constexpr double kPadding = 6;
constexpr double kPupilWidth = 125;
constexpr Colour kBarGrey = 0xFFEDEDED;
// Longer printer lists scroll with the chosen printer, as PrinterDialog shows.
constexpr std::size_t kMostPrintersShown = 12;

// Controls placed left to right on one row of a page.
class ControlRow {
public:
    ControlRow(Page& page, double x, double y)
        : m_page(page)
        , m_x(x)
        , m_y(y)
    {
    }

    double X() const { return m_x; }
    void MoveTo(double x) { m_x = x; }
    void Skip(double width) { m_x += width; }

    // What a control takes: its key in grey, then its label, bold when it is the choice in
    // force (measured so, that marking it moves nothing).
    static double Width(const std::wstring& key, const std::wstring& label, double least = 0)
    {
        // The 4 after the key is the same gap Control leaves between key and label. Example: key
        // 20 and label 60 wide give 2 × 6 + 24 + 60 = 96, unless `least` is larger.
        const double keyWidth = key.empty() ? 0 : MeasureText(key, kKeyPoints, false).width + 4;
        return std::max(
            least, 2 * kPadding + keyWidth + MeasureText(label, kLabelPoints, true).width);
    }

    // A framed control that gives `code` when clicked; given `least`, at least that wide with
    // its label in the middle.
    void Control(const std::wstring& key, const std::wstring& label, int code, bool marked = false,
        double least = 0)
    {
        const double width = Width(key, label, least);
        // The frame is pushed before its texts, so they come after it in the item list.
        m_page.items.push_back(PageBox { m_x, m_y, width, kRowHeight, kWhite, kMidGrey, 0.5 });
        double x = m_x + kPadding;
        if (!key.empty()) {
            const double keyWidth = MeasureText(key, kKeyPoints, false).width;
            // The smaller key text sits lower than the label (5.5 against 3.5 from the top).
            m_page.items.push_back(PageText { x, m_y + 5.5, keyWidth + 1, key, kKeyPoints, false,
                PageText::Align::Left, true, kDarkGrey });
            x += keyWidth + 4;
        }
        // The label gets what is left up to the right padding; it is centred only when a least
        // width was given.
        m_page.items.push_back(
            PageText { x, m_y + 3.5, m_x + width - kPadding - x, label, kLabelPoints, marked,
                least > 0 ? PageText::Align::Centre : PageText::Align::Left, true, kOpaqueBlack });
        // The hotspot covers the whole frame.
        m_page.hotspots.push_back(PageHotspot { m_x, m_y, width, kRowHeight, code, marked });
        // Neighbouring controls are 3 apart.
        m_x += width + 3;
    }

    // Grey words before a group of controls.
    void Caption(const std::wstring& text)
    {
        // Captions are half a point larger than keys and advance 4 past their text.
        const double width = MeasureText(text, kKeyPoints + 0.5, false).width;
        m_page.items.push_back(PageText { m_x, m_y + 5, width + 1, text, kKeyPoints + 0.5, false,
            PageText::Align::Left, true, kDarkGrey });
        m_x += width + 4;
    }

private:
    Page& m_page;
    double m_x;
    double m_y;
};

} // namespace

Page ControlBar(const BarState& state)
{
    // The height is two rows plus 14: 4 above, 6 between and 4 below, so 4 + 20 + 6 + 20 + 4 = 54.
    Page bar { kBarWidth, 2 * kRowHeight + 14, {}, {} };
    bar.items.push_back(PageBox { 0, 0, bar.width, bar.height, kBarGrey, 0, 0 });
    // The 1-wide line is centred half a point above the bottom, so it stays inside the bar.
    bar.items.push_back(PageLine { 0, bar.height - 0.5, bar.width, bar.height - 0.5, kMidGrey, 1 });
    const double left = 2 * kPageGapPoints;
    const double right = bar.width - left;

    ControlRow sections(bar, left, 4);
    // At most nine sections, keyed and coded '1' to '9'; further ones are not shown.
    for (std::size_t i = 0; i < state.sections.size() && i < 9; ++i)
        sections.Control(std::to_wstring(i + 1), state.sections[i], '1' + static_cast<int>(i));
    const std::wstring print = L"Печать…";
    const std::wstring quit = L"Esc — закрыть";
    const double quitWidth = MeasureText(quit, kKeyPoints, false).width;
    // Print is right-aligned: from the right margin, back over the quit text, an 8 gap and Print's
    // own width.
    const double printX = right - quitWidth - 8 - ControlRow::Width(L"P", print);
    // What became of the last job, on two lines where one is too short for a long name.
    if (!state.status.empty()) {
        // The status takes the room between the sections and Print, less 12. Its height is capped
        // at one row and centred in it; a text 10 high starts at 4 + 5 = 9.
        const double width = printX - sections.X() - 12;
        const double height
            = std::min(MeasureText(state.status, 8, true, width).height, kRowHeight);
        bar.items.push_back(PageText { sections.X() + 6, 4 + (kRowHeight - height) / 2, width,
            state.status, 8, true, PageText::Align::Right, false, kOpaqueBlack });
    }
    sections.MoveTo(printX);
    sections.Control(L"P", print, 'p');
    // The quit hint is text only, with no hotspot.
    bar.items.push_back(PageText { right - quitWidth, 4 + 5.5, quitWidth + 1, quit, kKeyPoints,
        false, PageText::Align::Left, true, kDarkGrey });

    // The second row starts at 4 + 20 + 6 = 30.
    ControlRow choices(bar, left, 4 + kRowHeight + 6);
    choices.Caption(L"Период:");
    choices.Control(L"D", L"Сегодня", 'd', state.period == Period::Today);
    choices.Control(L"W", L"Неделя", 'w', state.period == Period::Week);
    choices.Control(L"M", L"Месяц", 'm', state.period == Period::Month);
    choices.Control(L"A", L"Всё", 'a', state.period == Period::All);
    choices.Skip(10);
    choices.Caption(L"Ученик (← →):");
    // The pupil name answers kPageRight when clicked, as › does.
    choices.Control(L"", L"‹", kPageLeft);
    // At least 125 wide with the name centred, so › stays in place for names up to that width.
    choices.Control(L"", state.pupil.value_or(L"Весь класс"), kPageRight, false, kPupilWidth);
    choices.Control(L"", L"›", kPageRight);
    choices.Skip(10);
    choices.Caption(L"Порядок (R):");
    choices.Control(L"", L"По алфавиту", kCodeClassList, state.order == PupilOrder::ClassList);
    choices.Control(
        L"", L"Сначала кому трудно", kCodeNeedsHelp, state.order == PupilOrder::NeedsHelp);
    return bar;
}

Page PrinterDialog(const PrinterChoice& choice)
{
    constexpr double kWidth = 380;
    // A margin of 16 on each side leaves 348 inside.
    const double inner = kWidth - 2 * 16;
    // With fewer than 12 printers, all of them are shown.
    const std::size_t shown = std::min(choice.names.size(), kMostPrintersShown);
    // With no printers, the fixed message replaces any problem given.
    const std::wstring problem = choice.names.empty()
        ? L"Принтеров нет: ни один принтер не подключён или служба печати CUPS не отвечает."
        : choice.problem;
    // Measured wrapped to the inner width, plus 8 for the space around it.
    const double problemHeight
        = problem.empty() ? 0 : MeasureText(problem, 9, true, inner).height + 8;
    // The height stays 0 until the content is laid out.
    Page dialog { kWidth, 0, {}, {} };
    double y = 14;
    dialog.items.push_back(PageText { 16, y, inner, L"Печать итогов класса", 13, true,
        PageText::Align::Left, true, kOpaqueBlack });
    y += 26;
    if (!choice.names.empty()) {
        dialog.items.push_back(PageText {
            16, y, inner, L"Принтер (↑ ↓):", 9, false, PageText::Align::Left, true, kDarkGrey });
        y += 16;
    }
    // The list scrolls with the chosen printer when there are more than it shows.
    const std::size_t first = choice.chosen >= shown ? choice.chosen + 1 - shown : 0;
    // Past the first 12, the chosen printer is kept as the last row. Example: 20 printers with
    // index 15 chosen gives first = 15 + 1 − 12 = 4, so rows 4 to 15. With no printers, shown is 0
    // and no row is made.
    for (std::size_t i = first; i < first + shown; ++i) {
        std::wstring name = choice.names[i];
        // Only the default printer's row carries the mark.
        if (choice.defaultPrinter == i)
            name += L" (по умолчанию)";
        dialog.items.push_back(PageBox { 16, y, inner, kRowHeight, kWhite, kLightGrey, 0.5 });
        dialog.items.push_back(PageText { 24, y + 3.5, inner - 16, name, kLabelPoints,
            i == choice.chosen, PageText::Align::Left, true, kOpaqueBlack });
        // The code adds the index in the whole list, not the row, so a scrolled list still answers
        // the right printer.
        dialog.hotspots.push_back(PageHotspot { 16, y, inner, kRowHeight,
            kFirstPrinterCode + static_cast<int>(i), i == choice.chosen });
        y += kRowHeight + 2;
    }
    if (!problem.empty()) {
        // 4 below the list; problemHeight already counts this space and the 4 after.
        y += 4;
        dialog.items.push_back(
            PageText { 16, y, inner, problem, 9, true, PageText::Align::Left, false, 0xFFB00000 });
        y += problemHeight;
    }
    y += 10;
    ControlRow buttons(dialog, 0, y);
    if (choice.names.empty()) {
        // With nothing to print, only Close is offered.
        buttons.MoveTo(kWidth - 16 - ControlRow::Width(L"Esc", L"Закрыть"));
        buttons.Control(L"Esc", L"Закрыть", kPageEscape);
    } else {
        // Print and Cancel together: their widths plus the 3 gap Control leaves between them,
        // right-aligned 16 from the edge.
        buttons.MoveTo(kWidth - 16 - ControlRow::Width(L"Enter", L"Печать") - 3
            - ControlRow::Width(L"Esc", L"Отмена"));
        buttons.Control(L"Enter", L"Печать", kPageEnter);
        buttons.Control(L"Esc", L"Отмена", kPageEscape);
    }
    // The dialog ends 14 below the button row.
    dialog.height = y + kRowHeight + 14;
    // The frame is made last, when the height is known, and inserted first so it comes before
    // every other item.
    dialog.items.insert(
        dialog.items.begin(), PageBox { 0, 0, kWidth, dialog.height, kWhite, kDarkGrey, 1 });
    return dialog;
}

} // namespace pestrol
