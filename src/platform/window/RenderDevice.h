#pragma once

#include "platform/base/Colour.h"
#include "platform/base/Rect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct SDL_Window;

namespace pestrol {

// One texture of the device: 32-bit ARGB pixels (B, G, R, A in memory).
class DeviceTexture {
public:
    virtual ~DeviceTexture() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Write access to the pixels; the pitch is the row length in bytes. What a lock shows
    // before it is written is undefined, so callers write every row they need.
    virtual bool Lock(std::uint8_t*& pixels, int& pitch) = 0;
    virtual void Unlock() = 0;
};

// A quad in back-buffer pixels, before rotation.
struct QuadF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// The drawing device under the renderer: a back buffer of fixed logical size, textures,
// tinted and rotated quads, a clip rectangle. Drawing goes into a picture kept at the
// output's own resolution (the logical size times OutputScale), which Present shows in the
// window; what a frame does not draw stays as the last frame left it.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // Opens (or opens anew, dropping every texture) the device on `window`: full screen
    // scaled and letterboxed to `requested`, windowed at the window's own size. Nothing
    // when the device refuses; throws std::runtime_error "Can't init Direct3D" when there
    // is no video at all and "Can't init DisplayMode" when the display mode is unreadable.
    virtual std::optional<Size> Open(SDL_Window* window, bool windowed, Size requested) = 0;
    // True once the device reported a reset since it was opened.
    virtual bool IsLost() const = 0;

    // Throws std::bad_alloc when texture memory is exhausted; nothing on other failures.
    virtual std::unique_ptr<DeviceTexture> CreateTexture(int width, int height) = 0;

    // Output pixels per logical unit: the largest that fits the logical picture into the
    // window, letterboxed (1 for a window of the logical size), following the window to
    // another screen or a display of another size. Positions stay logical; pictures made
    // for this scale are drawn one texel per pixel.
    virtual float OutputScale() const = 0;
    // Starts a frame; false when the kept picture is new (the first frame, another output
    // size, a device opened anew) and the whole picture must be drawn.
    virtual bool BeginFrame() = 0;
    // Fills the clip rectangle.
    virtual void Clear(Colour colour) = 0;
    // Shows what was drawn since the last present; `areas` (logical units) are the parts of
    // the picture drawn. The software device sends the display only those, in output
    // pixels, and the whole window for a new picture (another size or display, a device
    // opened anew) or a frame that drew all of it; others present whole frames.
    virtual void Present(std::span<const Rect> areas) = 0;
    // In logical units; drawing is cut to it rounded outward to whole output pixels.
    virtual void SetClip(const Rect& clip) = 0;
    // `source` in texture pixels; `degrees` clockwise about the quad's centre.
    virtual void Draw(
        DeviceTexture& texture, const Rect& source, const QuadF& dest, Colour tint, double degrees)
        = 0;
    // The kept picture's pixels inside `area` (output pixels; logical units at scale 1),
    // row by row, as drawn so far.
    virtual bool ReadPixels(const Rect& area, std::vector<Colour>& pixels) = 0;
};

// The device on SDL's renderer: accelerated where available, software otherwise.
std::unique_ptr<RenderDevice> CreateSdlRenderDevice();

} // namespace pestrol
