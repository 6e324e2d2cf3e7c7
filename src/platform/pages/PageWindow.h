#pragma once

// A normal, resizable window that shows a strip of pages at the screen's own scale: the
// page width fills the window, the wheel and the keys scroll, and the owner is asked every
// few seconds whether the pages changed. Above the strip a bar of controls stays put; a
// dialog may sit over both. A click on a page's hotspot does what its key does. Nothing is
// drawn while nothing changes, and the wait between refreshes sleeps.

#include "platform/pages/Page.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pestrol {

// The codes the owner is asked with besides letters ('a' … 'z' as on a Latin layout, whatever
// the layout), ',' and '.', and hotspot codes of its own (kPageOwnCodes and above).
enum PageKey : int {
    kPageTick = 0,  // the refresh interval passed
    kPageEnter = '\r',
    kPageEscape = 27,  // only while a dialog is shown; otherwise Esc closes the window
    kPageUp = 0x100,  // Up and Down only while a dialog is shown; otherwise they scroll
    kPageDown,
    kPageLeft,
    kPageRight,
    kPageOwnCodes = 0x1000,
};

// The grey between the pages and at their sides, in points: a bar as wide as a page and
// two gaps spans the window.
constexpr double kPageGapPoints = 12;

// Where a click lands in window coordinates, as the pointer's events give it.
struct PagePoint {
    int x = 0;
    int y = 0;
};

class PageWindow {
public:
    // New pages, bar or dialog, or nullopt when nothing changed. Digits 1 … 9 are the window's
    // own: they bring a section's first page to the top.
    using Refresh = std::function<std::optional<PageSet>(int code)>;

    // At most nine tenths of the screen. Throws
    // std::runtime_error with SDL's reason when no window can be made.
    PageWindow(const std::wstring& title, int width, int height);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // Shows the pages and runs until the window is closed (or Esc, or SIGTERM).
    void Run(PageSet pages, const Refresh& refresh, std::chrono::milliseconds interval);

    // The section whose page is in view, its tab marked in the bar.
    std::size_t SectionInView() const;
    // The middle of the shown hotspot with this code: the dialog's while there is one,
    // otherwise the bar's first, then the pages' in view.
    std::optional<PagePoint> HotspotCentre(int code) const;
    // The code a click at this point in window coordinates would give, if any.
    std::optional<int> CodeAt(PagePoint at) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace pestrol
