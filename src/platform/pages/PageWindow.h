#pragma once

// A normal, resizable window that shows a strip of pages at the screen's own scale: the
// page width fills the window, the wheel and the keys scroll, and the owner is asked every
// few seconds whether the pages changed. Nothing is drawn while nothing changes, and the
// wait between refreshes sleeps.

#include "platform/pages/Page.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pestrol {

class PageWindow {
public:
    // Asked with 0 when the refresh interval has passed, or with a letter key pressed
    // (a … z as on a Latin layout, whatever the layout): new pages, or nullopt when
    // nothing changed.
    using Refresh = std::function<std::optional<PageSet>(char key)>;

    // At most nine tenths of the screen. Throws
    // std::runtime_error with SDL's reason when no window can be made.
    PageWindow(const std::wstring& title, int width, int height);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // Shows the pages and runs until the window is closed (or Esc, or SIGTERM).
    void Run(PageSet pages, const Refresh& refresh, std::chrono::milliseconds interval);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace pestrol
