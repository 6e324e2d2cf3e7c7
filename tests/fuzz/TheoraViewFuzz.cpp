// Ogg Theora videos played by the video view on SDL's software renderer, as the praise
// screen plays them: frame after frame, then once more from the start.
#include "Checksums.h"
#include "gfx/IMResourceManager.h"
#include "media/IMTheoraView.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// Longer videos only repeat what these frames already reach.
constexpr std::int32_t kFrames = 24;

void Play(pestrol::IMTheoraView& view)
{
    for (std::int32_t frame = 0; frame < kFrames && frame <= view.GetLastFrame(); ++frame)
        view.ShowFrame(frame);
    view.ShowFrame(0);
    view.ShowFrame(1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        std::abort();
    SDL_Window* window = SDL_CreateWindow("fuzz", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    if (window == nullptr)
        std::abort();
    pestrol::CreateRenderer(window, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> ogg = pestrol::fuzz::WithOggChecksums(data, size);
    pestrol::IMTheoraView view;
    try {
        view.Open(ogg.data(), ogg.size());
        Play(view);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
