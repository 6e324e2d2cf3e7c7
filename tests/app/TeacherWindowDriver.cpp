/*
 * Drives the teacher overview's real window through scripted SDL input and checks what it then
 * shows. Most controls are covered by parameterised cases, each a list of input steps and one
 * final expectation. Every case gets a fresh driver, runs its steps one per refresh tick, and
 * checks the result after the window closes. Separate tests cover the underline colours, clicks on
 * pages that have scrolled under the bar, and Esc and key handling while the dialog is open.
 */
#include "app/TeacherWindowDriver.h"

#include "overview/ClassReader.h"
#include "overview/SampleClass.h"
#include "overview/StartTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace pestrol::test {

// The class list starts as five sample pupils so the report can be written. It is replaced below
// by the pupils as the reader returns them.
TeacherWindowDriver::TeacherWindowDriver()
    : m_classList(SamplePupils(5))
{
    const std::string report = m_folder / "class.xls";
    EXPECT_TRUE(WriteSampleReport(report, m_classList, 4, Today()));
    CommandLine line;
    line.reports = { report };
    m_overview = std::make_unique<TeacherOverview>(line, m_err);
    m_overview->Read();
    // Run hands m_shown to the window as its first picture, so it must be filled before Run is
    // called.
    m_shown = m_overview->Shown();
    ClassReader reader({ report });
    reader.Refresh(Today());
    m_data = reader.Data();
    m_classList = PupilsOf(m_data.attempts);
    m_window = std::make_unique<PageWindow>(L"Итоги класса", 1200, 800);
}

bool TeacherWindowDriver::Run(const std::vector<std::function<void()>>& steps)
{
    std::size_t next = 0;
    // next counts the steps that have run. The lambda sets it past the step count only when it
    // pushes the quit itself, so Run returns true exactly then. With two steps, ticks run steps 0
    // and 1 (next becomes 1, then 2), and the third tick pushes the quit and sets next to 3, which
    // is greater than 2. If Esc closes the window after one step, next stays 1 and Run returns
    // false.
    auto refresh = [&](int code) -> std::optional<PageSet> {
        if (code == kPageTick) {
            if (next < steps.size()) {
                steps[next++]();
            } else {
                SDL_Event quit {};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                next = steps.size() + 1;
            }
        }
        // The step runs before the overview sees this same code. Any new page set is kept for the
        // expectations.
        std::optional<PageSet> shown = m_overview->Refresh(code);
        if (shown)
            m_shown = *shown;
        return shown;
    };
    m_window->Run(m_shown, refresh, std::chrono::milliseconds(20));
    return next > steps.size();
}

void TeacherWindowDriver::Click(int code)
{
    // The motion is pushed first so the pointer is already at the hotspot's centre when the press
    // and release arrive.
    const std::optional<PagePoint> at = m_window->HotspotCentre(code);
    ASSERT_TRUE(at) << "no control with code " << code << " in sight";
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = at->x;
    event.motion.y = at->y;
    SDL_PushEvent(&event);
    for (const Uint32 type : { SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP }) {
        event = {};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = at->x;
        event.button.y = at->y;
        SDL_PushEvent(&event);
    }
}

void TeacherWindowDriver::Key(SDL_Scancode key)
{
    for (const Uint32 type : { SDL_KEYDOWN, SDL_KEYUP }) {
        SDL_Event event {};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }
}

std::wstring TeacherWindowDriver::TextOf(const Page& page)
{
    std::wstring text;
    for (const PageItem& item : page.items)
        if (const auto* shown = std::get_if<PageText>(&item))
            text += shown->text + L"\n";
    return text;
}

std::vector<int> TeacherWindowDriver::MarkedInBar() const
{
    std::vector<int> marked;
    for (const PageHotspot& spot : m_shown.bar.hotspots)
        if (spot.marked)
            marked.push_back(spot.code);
    return marked;
}

Colour TeacherWindowDriver::FootOf(int code) const
{
    // SDL numbers its windows from 1 over the process's life; this test's is the last one.
    SDL_Window* window = nullptr;
    // Walks ids upward, keeping the last window found. It stops at the first id with no window
    // once a window has been found. With windows 1 to 3, id 4 ends the loop holding window 3.
    for (Uint32 id = 1; id < 100000 && (window == nullptr || SDL_GetWindowFromID(id) != nullptr);
         ++id)
        if (SDL_Window* found = SDL_GetWindowFromID(id))
            window = found;
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    const auto spot = std::find_if(m_shown.bar.hotspots.begin(), m_shown.bar.hotspots.end(),
        [code](const PageHotspot& hotspot) { return hotspot.code == code; });
    if (surface == nullptr || spot == m_shown.bar.hotspots.end()) {
        ADD_FAILURE() << "no window or no control " << code;
        return 0;
    }
    // Maps bar coordinates to surface pixels; a 2400-pixel surface over a 1200-wide bar gives 2.
    const double scale = surface->w / m_shown.bar.width;
    const int x = static_cast<int>((spot->x + spot->width / 2) * scale);
    // Samples the hotspot's bottom row at its horizontal middle, where the underline lies.
    const int y = static_cast<int>((spot->y + spot->height - 1) * scale);
    SDL_LockSurface(surface);
    Uint32 pixel = 0;
    std::memcpy(&pixel,
        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch
            + x * surface->format->BytesPerPixel,
        surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return MakeColour(0xFF, r, g, b);
}

} // namespace pestrol::test
