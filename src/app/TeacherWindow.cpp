#include "app/TeacherWindow.h"

#include "app/ClassSummary.h"
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "platform/base/Utf8.h"
#include "platform/pages/PageWindow.h"
#include "platform/print/Printers.h"

#include <chrono>
#include <stdexcept>

namespace pestrol {
namespace {

constexpr auto kRefreshInterval = std::chrono::seconds(3);
constexpr wchar_t kKeys[] = L"1–5 разделы · D сегодня · W неделя · M месяц · A всё · P печать · Esc выход";

// The window's keys at the top right of a page, where the printout has nothing.
PageText KeysNote(const Page& page)
{
    const double margin = 36;
    return PageText { page.width / 2, margin - 8, page.width / 2 - margin, kKeys, 8, false,
        PageText::Align::Right, true, 0xFF595959 };
}

// What the window shows: the reports as last read, the period the keys chose.
class Overview {
public:
    Overview(const CommandLine& line, std::ostream& err)
        : m_reader(OverviewReports(line))
        , m_filter(FilterOf(line))
        , m_err(err)
    {
    }

    std::optional<PageSet> Refresh(char key)
    {
        if (key == 'p') {
            Print();
            return std::nullopt;
        }
        const bool read = Read();
        if (!Choose(key, Today()) && !read)
            return std::nullopt;
        return Pages();
    }

    // Reads what changed.
    bool Read() { return m_reader.Refresh(Today()); }

    PageSet Pages()
    {
        PageSet shown = OverviewPages(m_reader.Data(), { kOverviewTitle, m_filter, Today() });
        m_printed = shown.pages;
        for (Page& page : shown.pages)
            page.items.push_back(KeysNote(page));
        return shown;
    }

private:
    // The pages as shown, without the keys, on the default printer.
    void Print()
    {
        const PrinterList printers = LocalPrinters();
        if (!printers.defaultPrinter) {
            m_err << "pestrol: there is no default printer; nothing printed\n";
            return;
        }
        const std::wstring& name = printers.names[*printers.defaultPrinter];
        const auto device = OpenPrinter(name);
        if (device == nullptr || !device->PrintPages(kOverviewTitle, m_printed))
            m_err << "pestrol: the printer " << ToUtf8(name) << " refused the overview\n";
    }

    // A period key: today, the week from Monday, the month, or everything.
    bool Choose(char key, const CivilDate& today)
    {
        const long day = today.DayNumber();
        switch (key) {
        case 'd':
            m_filter.from = m_filter.to = today;
            return true;
        case 'w':
            m_filter.from = DateOfDay(day - (day + 3) % 7);
            m_filter.to = today;
            return true;
        case 'm':
            m_filter.from = CivilDate { today.year, today.month, 1 };
            m_filter.to = today;
            return true;
        case 'a':
            m_filter.from.reset();
            m_filter.to.reset();
            return true;
        default:
            return false;
        }
    }

    ClassReader m_reader;
    OverviewFilter m_filter;
    std::ostream& m_err;
    std::vector<Page> m_printed;
};

}  // namespace

int RunTeacherWindow(const CommandLine& line, std::ostream& err)
{
    try {
        if (!AllReportsExist(line.reports, err))
            return 1;
        Overview overview(line, err);
        // Read and laid out before the window maps, so that its first picture is the page.
        overview.Read();
        PageSet first = overview.Pages();
        PageWindow window(kOverviewTitle, 1200, 800);
        auto refresh = [&](char key) { return overview.Refresh(key); };
        window.Run(std::move(first), refresh, kRefreshInterval);
        return 0;
    } catch (const std::runtime_error& e) {
        err << "pestrol: the overview window cannot open: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace pestrol
