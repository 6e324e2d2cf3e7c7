#pragma once

#include "app/TeacherWindow.h"
#include "platform/pages/PageWindow.h"
#include "report/ReportTestSupport.h"

#include <SDL.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pestrol::test {

// The overview's real window on SDL's dummy video with the real overview behind it, over a
// sample class of five pupils whose last attempts are today's, driven by SDL events.
class TeacherWindowDriver {
public:
    TeacherWindowDriver();

    // Runs the window; each step runs once the window is idle (at a refresh, made frequent),
    // looks at what the step before did and pushes input; after the last, the window closes.
    // False when the window closed before the steps ran out.
    bool Run(const std::vector<std::function<void()>>& steps);

    // A left click at the middle of the hotspot shown with this code; a failure when there is none.
    void Click(int code);
    void Key(SDL_Scancode key);

    // The pages, bar and dialog the window was last given, and their texts.
    const PageSet& Shown() const { return m_shown; }
    static std::wstring TextOf(const Page& page);
    // The marked hotspots' codes in the bar.
    std::vector<int> MarkedInBar() const;
    // The colour the window shows on the line at the foot of the bar's control with this code,
    // where the control in force is underlined.
    Colour FootOf(int code) const;

    // The class as read, and its pupils in class-list order.
    const ClassData& Data() const { return m_data; }
    const std::vector<std::wstring>& ClassList() const { return m_classList; }
    TeacherOverview& Overview() { return *m_overview; }
    PageWindow& Window() { return *m_window; }
    std::string Errors() const { return m_err.str(); }

private:
    TempFolder m_folder;
    ClassData m_data;
    std::vector<std::wstring> m_classList;
    std::ostringstream m_err;
    std::unique_ptr<TeacherOverview> m_overview;
    std::unique_ptr<PageWindow> m_window;
    PageSet m_shown;
};

} // namespace pestrol::test
