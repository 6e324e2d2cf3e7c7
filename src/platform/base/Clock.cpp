/*
 * Thin wrappers over SDL's counters and the C clock.
 */
#include "platform/base/Clock.h"

#include <SDL.h>

namespace pestrol {

std::uint64_t PerformanceCounter()
{
    return SDL_GetPerformanceCounter();
}

std::uint64_t PerformanceFrequency()
{
    return SDL_GetPerformanceFrequency();
}

std::uint32_t TickCount()
{
    // Cutting the 64-bit ticks to 32 bits wraps after about 49.7 days.
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

std::time_t CalendarSeconds()
{
    return std::time(nullptr);
}

}  // namespace pestrol
