/*
 * Keeps what the teacher's window shows and answers its codes. The window calls Refresh with every
 * tick or key. Refresh rereads the reports, sends the code to the printer dialog while it is open
 * and to the bar otherwise, lays the pages out again when data or choices changed, and returns the
 * new picture or nullopt. Shown lays the bar and dialog over the cached pages from the state in
 * force. RunTeacherWindow reads once before the window opens, then hands Refresh to the window's
 * loop.
 */
#include "app/TeacherWindow.h"

#include "app/ClassSummary.h"
#include "overview/OverviewPages.h"
#include "platform/base/Utf8.h"
#include "platform/print/Printers.h"

#include <chrono>
#include <stdexcept>

namespace pestrol {
namespace {

// The pace of the ticks the window sends to Refresh when no key comes.
constexpr auto kRefreshInterval = std::chrono::seconds(3);
// The tabs, in the order of the sections' pages.
const std::vector<std::wstring> kSections = { L"Урок", L"Трудные свойства", L"Ученики и свойства", L"Успехи",
    L"Ошибки в данных" };

// Either bound on the command line makes the bar show Given; only with neither does it start on
// All.
Period PeriodOf(const CommandLine& line)
{
    return line.from.empty() && line.to.empty() ? Period::All : Period::Given;
}

}  // namespace

// The pages stay empty until Read or Refresh lays them out; `rank` on the command line starts the
// pupils in need-of-help order.
TeacherOverview::TeacherOverview(const CommandLine& line, std::ostream& err)
    : m_reader(OverviewReports(line))
    , m_filter(FilterOf(line))
    , m_period(PeriodOf(line))
    , m_order(line.rank ? PupilOrder::NeedsHelp : PupilOrder::ClassList)
    , m_err(err)
{
}

std::optional<PageSet> TeacherOverview::Refresh(int code)
{
    // Reread on every call, whatever the code, so a click also brings in rows that arrived since
    // the last tick.
    const bool read = m_reader.Refresh(Today());
    // While the dialog is open it takes every code, so bar keys cannot change the choices behind
    // it.
    const Change change = m_dialog ? Dialog(code) : Choose(code);
    // Change::Shown needs no layout: Shown rebuilds the bar and dialog from the state each time.
    if (read || change == Change::Pages)
        Layout();
    // For example, a tick with no changed report and no code yields nullopt and the window keeps
    // its picture.
    if (!read && change == Change::None)
        return std::nullopt;
    return Shown();
}

bool TeacherOverview::Read()
{
    if (!m_reader.Refresh(Today()))
        return false;
    Layout();
    return true;
}

PageSet TeacherOverview::Shown() const
{
    // A copy, so the printed pages in m_pages never carry the bar or the dialog.
    PageSet shown = m_pages;
    shown.bar = ControlBar({ kSections, m_period, m_filter.pupil, m_order, m_status });
    if (m_dialog)
        shown.dialog = PrinterDialog(*m_dialog);
    return shown;
}

void TeacherOverview::Layout()
{
    m_pages = OverviewPages(m_reader.Data(), { kOverviewTitle, m_filter, Today(), m_order });
}

TeacherOverview::Change TeacherOverview::Choose(int code)
{
    switch (code) {
    case 'p':
        OpenDialog();
        return Change::Shown;
    case 'r':
        // 'r' toggles; the two order controls below set one order and report None when it is
        // already in force.
        m_order = m_order == PupilOrder::ClassList ? PupilOrder::NeedsHelp : PupilOrder::ClassList;
        return Change::Pages;
    case kCodeClassList:
    case kCodeNeedsHelp: {
        const PupilOrder order = code == kCodeClassList ? PupilOrder::ClassList : PupilOrder::NeedsHelp;
        const bool changed = order != m_order;
        m_order = order;
        return changed ? Change::Pages : Change::None;
    }
    case kPageLeft:
    case ',':
        StepPupil(-1);
        return Change::Pages;
    case kPageRight:
    case '.':
        StepPupil(1);
        return Change::Pages;
    default:
        break;
    }
    // Pupil codes index the class list: kFirstPupilCode + 2 picks the third pupil; an index past
    // the list or the pupil already chosen changes nothing.
    if (code >= kFirstPupilCode) {
        const std::vector<std::wstring> pupils = PupilsOf(m_reader.Data().attempts);
        const auto index = static_cast<std::size_t>(code - kFirstPupilCode);
        if (index >= pupils.size() || m_filter.pupil == pupils[index])
            return Change::None;
        m_filter.pupil = pupils[index];
        return Change::Pages;
    }
    // Whatever is left goes to the period keys; an unknown code gives None.
    return ChoosePeriod(code, Today()) ? Change::Pages : Change::None;
}

// The printers CUPS offers now, the default one chosen.
void TeacherOverview::OpenDialog()
{
    const PrinterList printers = LocalPrinters();
    m_status.clear();
    // With no default printer the first entry is chosen; with no printers at all, Enter only
    // closes the dialog.
    m_dialog = PrinterChoice { printers.names, printers.defaultPrinter, printers.defaultPrinter.value_or(0), {} };
}

// The class list's next or previous pupil, the whole class before the first and after the last.
void TeacherOverview::StepPupil(int step)
{
    const std::vector<std::wstring> pupils = PupilsOf(m_reader.Data().attempts);
    const auto count = static_cast<long>(pupils.size());
    // Places 0 … count-1 are pupils and count is the whole class, so stepping cycles through
    // count+1 places.
    long place = count;  // the whole class
    for (long i = 0; i < count; ++i)
        if (m_filter.pupil == pupils[static_cast<std::size_t>(i)])
            place = i;
    // Adding count+1 keeps step -1 non-negative. With 3 pupils, whole class (3) +1 gives
    // (3+1+3+1)%4 = 0, the first; from 0, -1 gives (0-1+4)%4 = 3, the whole class. With no pupils
    // it stays on the whole class.
    place = (place + step + count + 1) % (count + 1);
    if (place == count)
        m_filter.pupil.reset();
    else
        m_filter.pupil = pupils[static_cast<std::size_t>(place)];
}

// A period key: today, the week from Monday, the month, or everything.
bool TeacherOverview::ChoosePeriod(int code, const CivilDate& today)
{
    const long day = today.DayNumber();
    switch (code) {
    case 'd':
        m_filter.from = m_filter.to = today;
        m_period = Period::Today;
        return true;
    case 'w':
        // A day number of 4 goes back (4+3)%7 = 0 days, one of 10 goes back 6.
        m_filter.from = DateOfDay(day - (day + 3) % 7);
        m_filter.to = today;
        m_period = Period::Week;
        return true;
    case 'm':
        m_filter.from = CivilDate { today.year, today.month, 1 };
        m_filter.to = today;
        m_period = Period::Month;
        return true;
    case 'a':
        m_filter.from.reset();
        m_filter.to.reset();
        m_period = Period::All;
        return true;
    default:
        return false;
    }
}

TeacherOverview::Change TeacherOverview::Dialog(int code)
{
    PrinterChoice& choice = *m_dialog;
    const std::size_t count = choice.names.size();
    // Without printers the dialog shows only «Закрыть», so Enter closes it like Escape.
    if (code == kPageEscape || (code == kPageEnter && count == 0)) {
        m_dialog.reset();
        return Change::Shown;
    }
    if (code == kPageEnter) {
        Print();
        return Change::Shown;
    }
    std::size_t chosen = choice.chosen;
    // Up and Down stop at the ends of the list rather than wrapping; a printer code past the list
    // is ignored.
    if (code == kPageUp && chosen > 0)
        --chosen;
    else if (code == kPageDown && chosen + 1 < count)
        ++chosen;
    else if (code >= kFirstPrinterCode && static_cast<std::size_t>(code - kFirstPrinterCode) < count)
        chosen = static_cast<std::size_t>(code - kFirstPrinterCode);
    if (chosen == choice.chosen)
        return Change::None;
    choice.chosen = chosen;
    choice.problem.clear();  // it was about the printer chosen before
    return Change::Shown;
}

// The pages as shown, without the bar, on the printer chosen; the dialog stays open with
// the reason when the printer does not take them.
void TeacherOverview::Print()
{
    const std::wstring name = m_dialog->names[m_dialog->chosen];
    const auto device = OpenPrinter(name);
    // A printer that cannot be opened and one that refuses the job are reported alike.
    if (device == nullptr || !device->PrintPages(kOverviewTitle, m_pages.pages)) {
        m_err << "pestrol: the printer " << ToUtf8(name) << " refused the overview\n";
        m_dialog->problem = L"Принтер «" + name + L"» не принял задание. Выберите другой принтер или нажмите «Отмена».";
        return;
    }
    // For 4 pages this ends "(4 стр.)", the no-break space keeping the number with its unit.
    m_status = L"Отправлено на принтер «" + name + L"» (" + std::to_wstring(m_pages.pages.size()) + L"\u00A0стр.)";
    m_dialog.reset();
}

int RunTeacherWindow(const CommandLine& line, std::ostream& err)
{
    try {
        // A missing report ends the run before any window exists.
        if (!AllReportsExist(line.reports, err))
            return 1;
        TeacherOverview overview(line, err);
        // Read and laid out before the window maps, so that its first picture is the page.
        overview.Read();
        PageSet first = overview.Shown();
        PageWindow window(kOverviewTitle, 1200, 800);
        // Captures the overview by reference; it lives until Run returns.
        auto refresh = [&](int code) { return overview.Refresh(code); };
        window.Run(std::move(first), refresh, kRefreshInterval);
        return 0;
    } catch (const std::runtime_error& e) {
        // Exceptions of other types are not caught here.
        err << "pestrol: the overview window cannot open: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace pestrol
