#include "platform/pages/PageWindow.h"

#include "platform/base/Utf8.h"
#include "platform/pages/PageCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pestrol {
namespace {

constexpr double kWheelStep = 60;
// The marks of the choices in force: a light wash over the control and a line below it.
constexpr Colour kMarkWash = 0x402F5597;
constexpr Colour kMarkLine = 0xFF2F5597;

// The page with its marked hotspots marked, and the tab of the section in view.
Page Marked(const Page& page, int sectionCode)
{
    Page marked = page;
    for (const PageHotspot& spot : page.hotspots) {
        if (!spot.marked && spot.code != sectionCode)
            continue;
        marked.items.push_back(PageBox { spot.x, spot.y, spot.width, spot.height, kMarkWash, 0, 0 });
        marked.items.push_back(PageLine { spot.x, spot.y + spot.height - 1, spot.x + spot.width,
            spot.y + spot.height - 1, kMarkLine, 2 });
    }
    return marked;
}

// The code of a key the owner or the window acts on; 0 for others.
int CodeOf(const SDL_Keysym& key)
{
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return 'a' + (key.scancode - SDL_SCANCODE_A);
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9)
        return '1' + (key.scancode - SDL_SCANCODE_1);
    switch (key.scancode) {
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return kPageEnter;
    case SDL_SCANCODE_ESCAPE: return kPageEscape;
    case SDL_SCANCODE_UP: return kPageUp;
    case SDL_SCANCODE_DOWN: return kPageDown;
    case SDL_SCANCODE_LEFT: return kPageLeft;
    case SDL_SCANCODE_RIGHT: return kPageRight;
    default: return 0;
    }
}

}  // namespace

struct PageWindow::State {
    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;  // ARGB8888, the window's size in pixels
    SDL_Cursor* hand = nullptr;
    SDL_Cursor* arrow = nullptr;
    PageSet pages;
    double scrollY = 0;
    bool dirty = true;
    bool closed = false;

    ~State()
    {
        if (hand != nullptr)
            SDL_FreeCursor(hand);
        if (arrow != nullptr)
            SDL_FreeCursor(arrow);
        if (canvas != nullptr)
            SDL_FreeSurface(canvas);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    double Scale() const
    {
        const double width = pages.pages.empty() ? 842 : pages.pages.front().width;
        return canvas == nullptr ? 1 : canvas->w / (width + 2 * kPageGapPoints);
    }

    // The bar spans the window; the pages scroll below it.
    double BarHeight() const { return pages.bar.height * Scale(); }
    double ViewHeight() const { return canvas != nullptr ? std::max(0.0, canvas->h - BarHeight()) : 0; }

    std::vector<double> Tops() const { return PageStripTops(pages.pages, Scale(), kPageGapPoints * Scale()); }

    void ScrollTo(double y)
    {
        const double most = std::max(0.0, Tops().back() - ViewHeight());
        const double clamped = std::clamp(y, 0.0, most);
        dirty = dirty || clamped != scrollY;
        scrollY = clamped;
    }

    // Keeps the same place in the pages when the scale changes.
    void Resize()
    {
        const double before = Scale();
        int width = 0;
        int height = 0;
        SDL_GetWindowSizeInPixels(window, &width, &height);
        if (canvas != nullptr && canvas->w == width && canvas->h == height)
            return;
        if (canvas != nullptr)
            SDL_FreeSurface(canvas);
        canvas = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
            SDL_PIXELFORMAT_ARGB8888);
        dirty = true;
        ScrollTo(scrollY * Scale() / before);
    }

    // The section of the page a third down the view: the one being read.
    std::size_t SectionInView() const
    {
        const std::vector<double> tops = Tops();
        const double line = scrollY + ViewHeight() / 3;
        std::size_t section = 0;
        for (std::size_t s = 0; s < pages.sectionStarts.size(); ++s)
            if (pages.sectionStarts[s] < tops.size() && tops[pages.sectionStarts[s]] <= line)
                section = s;
        return section;
    }

    int SectionCode() const { return pages.sectionStarts.empty() ? -1 : '1' + static_cast<int>(SectionInView()); }

    // Where the dialog's top left corner is, in the middle of the window.
    PagePoint DialogCorner() const
    {
        const Page& dialog = *pages.dialog;
        return { static_cast<int>((canvas->w - dialog.width * Scale()) / 2),
            static_cast<int>((canvas->h - dialog.height * Scale()) / 2) };
    }

    void Draw()
    {
        if (!dirty || canvas == nullptr)
            return;
        SDL_LockSurface(canvas);
        auto* pixels = static_cast<std::uint32_t*>(canvas->pixels);
        DrawPageStrip(pages.pages, Scale(), kPageGapPoints * Scale(), scrollY - BarHeight(), pixels,
            canvas->w, canvas->h, canvas->pitch);
        if (pages.bar.height > 0)
            DrawPageOver(Marked(pages.bar, SectionCode()), Scale(), 0, 0, false, pixels, canvas->w,
                canvas->h, canvas->pitch);
        if (pages.dialog) {
            const PagePoint corner = DialogCorner();
            DrawPageOver(Marked(*pages.dialog, -1), Scale(), corner.x, corner.y, true, pixels,
                canvas->w, canvas->h, canvas->pitch);
        }
        SDL_UnlockSurface(canvas);
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        if (screen != nullptr) {
            SDL_BlitSurface(canvas, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window);
        }
        dirty = false;
    }

    void Section(std::size_t index)
    {
        if (index < pages.sectionStarts.size())
            ScrollTo(Tops()[pages.sectionStarts[index]] - kPageGapPoints * Scale());
    }

    // A key's or a click's code: the window's own, or the owner's to answer.
    void Command(int code, const Refresh& refresh)
    {
        if (!pages.dialog && Own(code))
            return;
        if (code != 0)
            Take(refresh(code));
    }

    // The window's own keys; false for those the owner hears of.
    bool Own(int code)
    {
        switch (code) {
        case kPageEscape: closed = true; return true;
        case kPageDown: ScrollTo(scrollY + kWheelStep); return true;
        case kPageUp: ScrollTo(scrollY - kWheelStep); return true;
        default: break;
        }
        if (code >= '1' && code <= '9') {
            Section(static_cast<std::size_t>(code - '1'));
            dirty = true;  // the bar marks the section even when the scroll stays
            return true;
        }
        return false;
    }

    // Scrolling keys that are no letters: none of the owner's business.
    bool Scroll(const SDL_Keysym& key)
    {
        const double page = ViewHeight() * 0.9;
        switch (key.sym) {
        case SDLK_PAGEDOWN: case SDLK_SPACE: ScrollTo(scrollY + page); return true;
        case SDLK_PAGEUP: ScrollTo(scrollY - page); return true;
        case SDLK_HOME: ScrollTo(0); return true;
        case SDLK_END: ScrollTo(1e12); return true;
        default: return false;
        }
    }

    // Pixels of the canvas a window's coordinate stands for.
    double WindowToCanvas() const
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        return static_cast<double>(canvas->w) / std::max(width, 1);
    }

    // The first hotspot `pick` takes, asked with each shown page front first, where the page
    // is drawn and the band of canvas rows in which it shows: the dialog alone while there
    // is one; otherwise the bar, then the pages below it.
    template <class Pick>
    const PageHotspot* FirstShown(Pick pick) const
    {
        if (canvas == nullptr)
            return nullptr;
        const double bottom = canvas->h;
        if (pages.dialog) {
            const PagePoint corner = DialogCorner();
            return pick(*pages.dialog, corner.x, corner.y, 0.0, bottom);
        }
        if (const PageHotspot* spot = pick(pages.bar, 0.0, 0.0, 0.0, BarHeight()))
            return spot;
        const std::vector<double> tops = Tops();
        for (std::size_t i = 0; i < pages.pages.size(); ++i) {
            const Page& page = pages.pages[i];
            const double top = tops[i] - scrollY + BarHeight();
            if (top < bottom && top + page.height * Scale() > BarHeight())
                if (const PageHotspot* spot = pick(page, PageStripLeft(page, Scale(), canvas->w), top, BarHeight(), bottom))
                    return spot;
        }
        return nullptr;
    }

    // The hotspot under a point in window coordinates.
    const PageHotspot* HotspotAt(int windowX, int windowY) const
    {
        if (canvas == nullptr)
            return nullptr;
        const double x = windowX * WindowToCanvas();
        const double y = windowY * WindowToCanvas();
        return FirstShown([&](const Page& page, double left, double top, double from, double to) -> const PageHotspot* {
            if (y < from || y >= to)
                return nullptr;
            const double px = (x - std::round(left)) / Scale();
            const double py = (y - std::round(top)) / Scale();
            for (const PageHotspot& spot : page.hotspots)
                if (px >= spot.x && px < spot.x + spot.width && py >= spot.y && py < spot.y + spot.height)
                    return &spot;
            return nullptr;
        });
    }

    // Where a shown hotspot's middle is, in canvas pixels.
    PagePoint Centre(const PageHotspot& spot, double left, double top) const
    {
        return { static_cast<int>(std::round(left) + (spot.x + spot.width / 2) * Scale()),
            static_cast<int>(std::round(top) + (spot.y + spot.height / 2) * Scale()) };
    }

    // A hand over what can be clicked.
    void Point(int windowX, int windowY)
    {
        if (hand == nullptr)
            hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        if (arrow == nullptr)
            arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        SDL_Cursor* wanted = HotspotAt(windowX, windowY) != nullptr ? hand : arrow;
        if (wanted != nullptr && wanted != SDL_GetCursor())
            SDL_SetCursor(wanted);
    }

    void Take(std::optional<PageSet> next)
    {
        if (!next)
            return;
        pages = std::move(*next);
        dirty = true;
        ScrollTo(scrollY);
    }
};

PageWindow::PageWindow(const std::wstring& title, int width, int height)
    : m_state(std::make_unique<State>())
{
    // The pages are drawn by cairo into the window's own pixels: no GL renderer behind the
    // window surface (Mesa alone would cost more memory than the whole overview).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(SDL_GetError());
    // A normal window, as large as asked where the screen has room for it.
    SDL_Rect usable {};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w * 9 / 10);
        height = std::min(height, usable.h * 9 / 10);
    }
    m_state->window = SDL_CreateWindow(ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED,
        SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (m_state->window == nullptr)
        throw std::runtime_error(SDL_GetError());
    m_state->Resize();
}

PageWindow::~PageWindow() = default;

void PageWindow::Run(PageSet pages, const Refresh& refresh, std::chrono::milliseconds interval)
{
    State& state = *m_state;
    state.closed = false;
    state.Take(std::move(pages));
    Uint64 due = SDL_GetTicks64() + static_cast<Uint64>(interval.count());
    while (!state.closed) {
        state.Draw();
        const Uint64 now = SDL_GetTicks64();
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(due > now ? due - now : 0))) {
            if (SDL_GetTicks64() >= due) {
                state.Take(refresh(kPageTick));
                due = SDL_GetTicks64() + static_cast<Uint64>(interval.count());
            }
            continue;
        }
        if (event.type == SDL_QUIT)
            return;
        if (event.type == SDL_WINDOWEVENT) {
            state.Resize();
            state.dirty = true;
        } else if (event.type == SDL_MOUSEWHEEL && !state.pages.dialog) {
            state.ScrollTo(state.scrollY - event.wheel.y * kWheelStep * state.Scale());
        } else if (event.type == SDL_MOUSEMOTION) {
            state.Point(event.motion.x, event.motion.y);
        } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            if (const PageHotspot* spot = state.HotspotAt(event.button.x, event.button.y))
                state.Command(spot->code, refresh);
        } else if (event.type == SDL_KEYDOWN) {
            if (state.pages.dialog || !state.Scroll(event.key.keysym))
                state.Command(CodeOf(event.key.keysym), refresh);
        }
    }
}

std::size_t PageWindow::SectionInView() const
{
    return m_state->SectionInView();
}

std::optional<int> PageWindow::CodeAt(PagePoint at) const
{
    const PageHotspot* spot = m_state->HotspotAt(at.x, at.y);
    return spot != nullptr ? std::optional<int>(spot->code) : std::nullopt;
}

std::optional<PagePoint> PageWindow::HotspotCentre(int code) const
{
    const State& state = *m_state;
    PagePoint found;
    const PageHotspot* spot = state.FirstShown(
        [&](const Page& page, double left, double top, double from, double to) -> const PageHotspot* {
            for (const PageHotspot& candidate : page.hotspots) {
                const PagePoint centre = state.Centre(candidate, left, top);
                if (candidate.code == code && centre.y >= from && centre.y < to) {
                    found = centre;
                    return &candidate;
                }
            }
            return nullptr;
        });
    if (spot == nullptr)
        return std::nullopt;
    const double toWindow = 1 / state.WindowToCanvas();
    return PagePoint { static_cast<int>(found.x * toWindow), static_cast<int>(found.y * toWindow) };
}

}  // namespace pestrol
