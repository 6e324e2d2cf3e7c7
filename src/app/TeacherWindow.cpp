#include "app/TeacherWindow.h"

#include "app/ClassSummary.h"
#include "overview/ClassReader.h"
#include "overview/OverviewPages.h"
#include "platform/pages/PageWindow.h"

#include <chrono>
#include <stdexcept>

namespace pestrol {
namespace {

constexpr auto kRefreshInterval = std::chrono::seconds(3);
constexpr wchar_t kKeys[] = L"1–5 разделы · D сегодня · W неделя · M месяц · A всё · Esc выход";

// What the window shows: the reports as last read, the period the keys chose.
class Overview {
public:
    Overview(const CommandLine& line)
        : m_reader(OverviewReports(line))
        , m_filter(FilterOf(line))
    {
    }

    std::optional<PageSet> Refresh(char key)
    {
        const CivilDate today = Today();
        const bool read = m_reader.Refresh(today);
        if (!Choose(key, today) && !read)
            return std::nullopt;
        const OverviewRequest request { kOverviewTitle, m_filter, today, kKeys };
        return OverviewPages(m_reader.Data(), request);
    }

private:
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
};

}  // namespace

int RunTeacherWindow(const CommandLine& line, std::ostream& err)
{
    try {
        Overview overview(line);
        PageWindow window(kOverviewTitle, 1200, 800);
        auto refresh = [&](char key) { return overview.Refresh(key); };
        window.Run(*overview.Refresh(0), refresh, kRefreshInterval);
        return 0;
    } catch (const std::runtime_error& e) {
        err << "pestrol: the overview window cannot open: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace pestrol
