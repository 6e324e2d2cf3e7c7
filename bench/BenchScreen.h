#pragma once

#include "gfx/IMResourceManager.h"
#include "platform/resources/ResourceLibrary.h"

#include <SDL.h>

#include <cstdlib>

namespace pestrol::bench {

// A hidden window with the manager and the program's skin, on the software renderer:
// 800 x 600, or the picture scaled to a display of `output` as full screen shows it.
class Screen {
public:
    explicit Screen(Size output = { 800, 600 })
        : m_library(EmbeddedResources(), {})
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        ResourceLibrary::SetCurrent(&m_library);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_window = SDL_CreateWindow(
            "bench", 0, 0, output.width, output.height, SDL_WINDOW_HIDDEN);
        CreateRenderer(m_window, output == Size { 800, 600 });
    }
    ~Screen()
    {
        DestroyRenderer();
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ResourceLibrary::SetCurrent(nullptr);
    }

private:
    ResourceLibrary m_library;
    SDL_Window* m_window = nullptr;
};

} // namespace pestrol::bench
