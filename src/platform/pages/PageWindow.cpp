#include "platform/pages/PageWindow.h"

#include "platform/base/Utf8.h"
#include "platform/pages/PageCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pestrol {
namespace {

constexpr double kGapPoints = 12;
constexpr double kWheelStep = 60;

}  // namespace

struct PageWindow::State {
    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;  // ARGB8888, the window's size in pixels
    PageSet pages;
    double scrollY = 0;
    bool dirty = true;

    ~State()
    {
        if (canvas != nullptr)
            SDL_FreeSurface(canvas);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    double Scale() const
    {
        const double width = pages.pages.empty() ? 842 : pages.pages.front().width;
        return canvas == nullptr ? 1 : canvas->w / (width + 2 * kGapPoints);
    }

    std::vector<double> Tops() const { return PageStripTops(pages.pages, Scale(), kGapPoints * Scale()); }

    void ScrollTo(double y)
    {
        const double most = std::max(0.0, Tops().back() - (canvas != nullptr ? canvas->h : 0));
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

    void Draw()
    {
        if (!dirty || canvas == nullptr)
            return;
        SDL_LockSurface(canvas);
        DrawPageStrip(pages.pages, Scale(), kGapPoints * Scale(), scrollY,
            static_cast<std::uint32_t*>(canvas->pixels), canvas->w, canvas->h, canvas->pitch);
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
            ScrollTo(Tops()[pages.sectionStarts[index]] - kGapPoints * Scale());
    }

    // Keys of the window itself; false for those the owner hears of.
    bool Key(const SDL_Keysym& key)
    {
        const double page = canvas != nullptr ? canvas->h * 0.9 : 0;
        switch (key.sym) {
        case SDLK_DOWN: ScrollTo(scrollY + kWheelStep); return true;
        case SDLK_UP: ScrollTo(scrollY - kWheelStep); return true;
        case SDLK_PAGEDOWN: case SDLK_SPACE: ScrollTo(scrollY + page); return true;
        case SDLK_PAGEUP: ScrollTo(scrollY - page); return true;
        case SDLK_HOME: ScrollTo(0); return true;
        case SDLK_END: ScrollTo(1e12); return true;
        default: break;
        }
        if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) {
            Section(static_cast<std::size_t>(key.scancode - SDL_SCANCODE_1));
            return true;
        }
        return false;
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
    state.Take(std::move(pages));
    Uint64 due = SDL_GetTicks64() + static_cast<Uint64>(interval.count());
    for (;;) {
        state.Draw();
        const Uint64 now = SDL_GetTicks64();
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(due > now ? due - now : 0))) {
            if (SDL_GetTicks64() >= due) {
                state.Take(refresh(0));
                due = SDL_GetTicks64() + static_cast<Uint64>(interval.count());
            }
            continue;
        }
        if (event.type == SDL_QUIT)
            return;
        if (event.type == SDL_WINDOWEVENT) {
            state.Resize();
            state.dirty = true;
        } else if (event.type == SDL_MOUSEWHEEL) {
            state.ScrollTo(state.scrollY - event.wheel.y * kWheelStep * state.Scale());
        } else if (event.type == SDL_KEYDOWN) {
            const SDL_Keysym key = event.key.keysym;
            if (key.sym == SDLK_ESCAPE)
                return;
            if (!state.Key(key) && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
                state.Take(refresh(static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A))));
        }
    }
}

}  // namespace pestrol
