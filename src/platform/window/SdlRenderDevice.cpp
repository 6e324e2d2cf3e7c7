#include "platform/window/RenderDevice.h"

#include "platform/window/PresentRects.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <atomic>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>

namespace pestrol {

namespace {

// More changed parts than this in one frame are sent as the drawn rectangles: joining them
// would cost more than it saves.
constexpr std::size_t kMaxChangedParts = 64;

// Textures die with their renderer; the token tells a texture whether its renderer still
// lives, so a texture outliving a re-opened device is dropped without touching SDL.
using RendererToken = std::shared_ptr<int>;

class SdlTexture final : public DeviceTexture {
public:
    SdlTexture(SDL_Texture* texture, int width, int height, const RendererToken& token)
        : m_texture(texture)
        , m_width(width)
        , m_height(height)
        , m_token(token)
    {
    }
    ~SdlTexture() override
    {
        if (!m_token.expired())
            SDL_DestroyTexture(m_texture);
    }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool Lock(std::uint8_t*& pixels, int& pitch) override
    {
        void* memory = nullptr;
        if (SDL_LockTexture(m_texture, nullptr, &memory, &pitch) != 0)
            return false;
        pixels = static_cast<std::uint8_t*>(memory);
        return true;
    }
    void Unlock() override { SDL_UnlockTexture(m_texture); }
    SDL_Texture* Get() const { return m_texture; }

private:
    SDL_Texture* m_texture;
    int m_width;
    int m_height;
    std::weak_ptr<int> m_token;
};

class SdlRenderDevice final : public RenderDevice {
public:
    ~SdlRenderDevice() override
    {
        if (m_watching)
            SDL_DelEventWatch(&SdlRenderDevice::WatchResets, this);
        CloseRenderer();
    }

    std::optional<Size> Open(SDL_Window* window, bool windowed, Size requested) override
    {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error("Can't init Direct3D");
        SDL_DisplayMode mode;
        const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0)
            throw std::runtime_error("Can't init DisplayMode");
        WatchForResets();
        CloseRenderer();
        if (window == nullptr)
            return std::nullopt;
        m_renderer = SDL_CreateRenderer(window, -1, 0);
        if (m_renderer == nullptr)
            return std::nullopt;
        if (windowed)
            SDL_GetWindowSize(window, &requested.width, &requested.height);
        // The window maps its pixels to logical units for the mouse and for the kept
        // picture's one copy; drawing into that picture is scaled here.
        SDL_RenderSetLogicalSize(m_renderer, requested.width, requested.height);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        m_window = window;
        m_logical = requested;
        SDL_RendererInfo info {};
        const bool software
            = SDL_GetRendererInfo(m_renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
        // SDL's software renderer cuts a filtered quad to its clip by sampling the texels
        // anew, so a damaged area would differ from the whole picture: there a picture
        // enlarged only for the output keeps whole texels, as drawn at the logical size.
        m_filtersEnlarged = !software;
        // In software the window's own pixels are the kept picture, and only what a frame
        // drew goes to the display: a caret blink sends the caret, not the window, which is
        // what counts on a remote display or a thin client. Others keep the picture in a
        // texture and present whole frames.
        m_onSurface = software;
        m_token = std::make_shared<int>(0);
        m_lost = false;
        MakeTarget();
        return requested;
    }

    float OutputScale() const override { return m_scale; }

    bool BeginFrame() override
    {
        if (m_renderer == nullptr)
            return false;
        if ((m_surfaceDropped.exchange(false) && m_onSurface) || OutputSize() != m_targetSize)
            MakeTarget();
        // The window itself is drawn into only once there is something to draw.
        if (!m_onSurface)
            UseTarget();
        return !m_fresh;
    }

    bool IsLost() const override { return m_lost || m_renderer == nullptr; }

    std::unique_ptr<DeviceTexture> CreateTexture(int width, int height) override
    {
        if (m_renderer == nullptr)
            return nullptr;
        SDL_ClearError();
        SDL_Texture* texture = SDL_CreateTexture(
            m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (texture == nullptr) {
            if (std::strcmp(SDL_GetError(), "Out of memory") == 0)
                throw std::bad_alloc();
            return nullptr;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return std::make_unique<SdlTexture>(texture, width, height, m_token);
    }

    void Clear(Colour colour) override
    {
        if (!UseTarget())
            return;
        const SDL_Rect r = ToSdl(m_clip);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(
            m_renderer, RedOf(colour), GreenOf(colour), BlueOf(colour), AlphaOf(colour));
        SDL_RenderFillRect(m_renderer, &r);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }

    void Present(std::span<const Rect> areas) override
    {
        if (m_renderer == nullptr)
            return;
        if (m_onSurface)
            PresentSurface(areas);
        else
            PresentTarget();
    }

    // Outward to whole output pixels, so that a frame drawn along a clip's edge keeps its
    // last pixel, and a damaged area is redrawn with every pixel it touches.
    void SetClip(const Rect& clip) override
    {
        m_clip = OutwardToPixels(clip, m_scale);
        if (IsDrawing())
            ApplyClip();
    }

    void Draw(DeviceTexture& texture, const Rect& source, const QuadF& dest, Colour tint,
        double degrees) override
    {
        if (!UseTarget())
            return;
        SDL_Texture* t = static_cast<SdlTexture&>(texture).Get();
        SDL_SetTextureColorMod(t, RedOf(tint), GreenOf(tint), BlueOf(tint));
        SDL_SetTextureAlphaMod(t, AlphaOf(tint));
        if (degrees != 0.0) {
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            const SDL_FRect d = ToSdl(QuadF { dest.left * m_scale, dest.top * m_scale,
                dest.right * m_scale, dest.bottom * m_scale });
            const SDL_Rect s = ToSdl(source);
            SDL_RenderCopyExF(m_renderer, t, &s, &d, degrees, nullptr, SDL_FLIP_NONE);
            return;
        }
        QuadF pixels = ToOutput(dest, source, m_scale);
        Rect part = source;
        const SDL_ScaleMode mode = ScaleModeFor(source, dest, pixels, m_filtersEnlarged ? m_scale : 1);
        SDL_SetTextureScaleMode(t, mode);
        // A filtered quad cut to the clip would sample its texels anew and differ from the
        // whole quad drawn over the same pixels: where the renderer clips exactly (OpenGL's
        // scissor) it is left to the renderer's own clip.
        if (mode == SDL_ScaleModeLinear && m_filtersEnlarged) {
            const SDL_FRect d = ToSdl(pixels);
            const SDL_Rect whole = ToSdl(source);
            SDL_RenderCopyF(m_renderer, t, &whole, &d);
            return;
        }
        if (ClipToViewport(pixels, part, m_clip)) {
            const SDL_FRect d = ToSdl(pixels);
            const SDL_Rect s = ToSdl(part);
            SDL_RenderCopyF(m_renderer, t, &s, &d);
        }
    }

    bool ReadPixels(const Rect& area, std::vector<Colour>& pixels) override
    {
        const bool drawing = IsDrawing();
        if (area.IsEmpty() || !UseTarget())
            return false;
        pixels.assign(static_cast<std::size_t>(area.Width()) * area.Height(), 0);
        // SDL reads in the pixels of the whole target, the window's where it draws there.
        const Rect picture = m_onSurface ? PictureRect() : Rect {};
        const SDL_Rect r = ToSdl(area.Offset(picture.left, picture.top));
        const bool read = SDL_RenderReadPixels(
                              m_renderer, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.Width() * 4)
            == 0;
        if (m_onSurface && !drawing)
            LeaveDrawing();
        return read;
    }

private:
    static SDL_FRect ToSdl(const QuadF& q) { return { q.left, q.top, q.right - q.left, q.bottom - q.top }; }
    static SDL_Rect ToSdl(const Rect& r) { return { r.left, r.top, r.Width(), r.Height() }; }

    // A quad in whole output pixels. A picture made for the output's scale meets its pixels
    // one texel to one pixel; a line (up to two logical pixels thick) keeps one thickness
    // wherever it lies; anything larger keeps its edges where its neighbours' edges are.
    static QuadF ToOutput(const QuadF& dest, const Rect& source, float scale)
    {
        QuadF q;
        SnapSpan(dest.left, dest.right, source.Width(), scale, q.left, q.right);
        SnapSpan(dest.top, dest.bottom, source.Height(), scale, q.top, q.bottom);
        return q;
    }
    static void SnapSpan(float from, float to, int texels, float scale, float& start, float& end)
    {
        const float span = (to - from) * scale;
        start = std::round(from * scale);
        if (texels >= std::round(span) && texels < span + 1)
            end = start + float(texels);
        else if (to - from <= 2)
            end = start + std::max(1.0f, std::round(span));
        else
            end = std::round(to * scale);
    }
    static bool IsOneToOne(const Rect& source, const QuadF& pixels)
    {
        return pixels.right - pixels.left == float(source.Width())
            && pixels.bottom - pixels.top == float(source.Height());
    }
    // One to one, or enlarged in the logical picture as the layout asks (whole texels, as
    // drawn at 800 x 600): nearest texels. Shrunk, or scaled only for the output: filtered.
    static SDL_ScaleMode ScaleModeFor(
        const Rect& source, const QuadF& dest, const QuadF& pixels, float scale)
    {
        const bool oneToOne = IsOneToOne(source, pixels);
        const bool enlarged = dest.right - dest.left > float(source.Width())
            || dest.bottom - dest.top > float(source.Height());
        const bool shrunk = dest.right - dest.left < float(source.Width())
            || dest.bottom - dest.top < float(source.Height());
        return oneToOne || (enlarged && !shrunk) || (scale == 1 && !shrunk)
            ? SDL_ScaleModeNearest
            : SDL_ScaleModeLinear;
    }

    // Cuts an upright quad (in output pixels) to the clip rectangle ourselves, with the
    // matching part of the source in whole texels: SDL's software renderer drops a stretched
    // quad whose clipped source would be thinner than a texel (a 1-pixel border stretched
    // along an edge). False when nothing of the quad is left.
    static bool ClipToViewport(QuadF& dest, Rect& source, const Rect& clip)
    {
        const float left = std::max(dest.left, float(clip.left));
        const float top = std::max(dest.top, float(clip.top));
        const float right = std::min(dest.right, float(clip.right));
        const float bottom = std::min(dest.bottom, float(clip.bottom));
        if (right <= left || bottom <= top)
            return false;
        const float sx = float(source.Width()) / (dest.right - dest.left);
        const float sy = float(source.Height()) / (dest.bottom - dest.top);
        const auto cut = [](float from, float scale, std::int32_t origin, std::int32_t limit,
                             float newFrom, float newTo) {
            auto first = static_cast<std::int32_t>(std::floor(origin + (newFrom - from) * scale + 1e-3f));
            auto last = static_cast<std::int32_t>(std::ceil(origin + (newTo - from) * scale - 1e-3f));
            first = std::clamp(first, origin, limit - 1);
            last = std::clamp(last, first + 1, limit);
            return std::pair { first, last };
        };
        const auto [sl, sr] = cut(dest.left, sx, source.left, source.right, left, right);
        const auto [st, sb] = cut(dest.top, sy, source.top, source.bottom, top, bottom);
        dest = { left, top, right, bottom };
        source = { sl, st, sr, sb };
        return true;
    }

    // The kept picture, once, into the letterboxed window.
    void PresentTarget()
    {
        if (m_target == nullptr)
            return;
        SDL_SetRenderTarget(m_renderer, nullptr);
        // Black bars where the picture does not fill the window; without bars the copy
        // covers every pixel, and clearing the window first would double the cost.
        if (m_pictureSize != m_targetSize) {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
        }
        const SDL_Rect whole { 0, 0, m_logical.width, m_logical.height };
        SDL_RenderCopy(m_renderer, m_target, nullptr, &whole);
        SDL_RenderPresent(m_renderer);
        m_fresh = false;
    }

    // What the frame changed of the window's pixels, or all of them for a new picture (the
    // bars too) and for a frame that drew the whole picture (the display may have lost it).
    void PresentSurface(std::span<const Rect> areas)
    {
        if (!m_drawing)
            return;
        SDL_RenderFlush(m_renderer);
        LeaveDrawing();
        const Rect picture = PictureRect();
        const std::vector<Rect> drawn = PresentRects(areas, m_scale, picture);
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        int presented = 0;
        if (m_fresh || std::ranges::find(drawn, picture) != drawn.end()) {
            presented = SDL_UpdateWindowSurface(m_window);
            KeepShown(surface);
        } else if (const std::vector<Rect> rects = ChangedParts(surface, drawn); !rects.empty()) {
            std::vector<SDL_Rect> sdl;
            for (const Rect& r : rects)
                sdl.push_back(ToSdl(r));
            presented = SDL_UpdateWindowSurfaceRects(m_window, sdl.data(), int(sdl.size()));
        }
        // A surface SDL dropped (the window resized under it) holds no picture any more:
        // the next frame draws everything.
        m_fresh = presented != 0;
    }

    static bool Comparable(const SDL_Surface* surface)
    {
        return surface != nullptr && surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface);
    }

    // A copy of the window's pixels as the display got them.
    void KeepShown(const SDL_Surface* surface)
    {
        m_shown.clear();
        if (!Comparable(surface))
            return;
        m_shownWidth = surface->w;
        m_shown.resize(std::size_t(surface->w) * surface->h);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&m_shown[std::size_t(y) * surface->w],
                static_cast<const std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch,
                std::size_t(surface->w) * 4);
    }

    // The parts of the drawn rectangles whose pixels differ from what the display has,
    // which is brought up to date; the drawn rectangles themselves where there is no copy
    // to compare with or the changes are too scattered to be worth telling apart.
    std::vector<Rect> ChangedParts(const SDL_Surface* surface, const std::vector<Rect>& drawn)
    {
        if (!Comparable(surface) || m_shown.size() != std::size_t(surface->w) * surface->h)
            return drawn;
        const PixelRows now { static_cast<const std::uint32_t*>(surface->pixels), surface->pitch / 4 };
        std::vector<Rect> parts;
        for (const Rect& r : drawn) {
            const std::vector<Rect> changed = ChangedRects(r, now, { m_shown.data(), m_shownWidth });
            parts.insert(parts.end(), changed.begin(), changed.end());
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(&m_shown[std::size_t(y) * m_shownWidth + r.left],
                    now.pixels + std::ptrdiff_t(y) * now.pitch + r.left, std::size_t(r.Width()) * 4);
        }
        return parts.size() > kMaxChangedParts ? drawn : JoinRects(std::move(parts));
    }

    // The window's size in pixels: the output the kept picture is made for.
    Size OutputSize() const
    {
        Size window { m_logical.width, m_logical.height };
        if (m_window != nullptr)
            SDL_GetWindowSizeInPixels(m_window, &window.width, &window.height);
        return window;
    }

    // The letterboxed picture's size on `window`, as the renderer's logical size maps it.
    Size PictureSize(Size window, float& scale) const
    {
        if (std::int64_t(window.width) * m_logical.height <= std::int64_t(window.height) * m_logical.width) {
            scale = float(window.width) / float(m_logical.width);
            return { window.width, int(std::floor(m_logical.height * scale)) };
        }
        scale = float(window.height) / float(m_logical.height);
        return { int(std::floor(m_logical.width * scale)), window.height };
    }

    // Where the letterboxed picture lies in the window, in pixels.
    Rect PictureRect() const
    {
        const int left = (m_targetSize.width - m_pictureSize.width) / 2;
        const int top = (m_targetSize.height - m_pictureSize.height) / 2;
        return { left, top, left + m_pictureSize.width, top + m_pictureSize.height };
    }

    void MakeTarget()
    {
        if (m_target != nullptr)
            SDL_DestroyTexture(m_target);
        m_target = nullptr;
        m_targetSize = OutputSize();
        m_pictureSize = PictureSize(m_targetSize, m_scale);
        m_fresh = true;
        m_clip = { 0, 0, m_pictureSize.width, m_pictureSize.height };
        if (m_onSurface) {
            m_barsCleared = m_pictureSize == m_targetSize;
            return;
        }
        m_target = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
            SDL_TEXTUREACCESS_TARGET, m_pictureSize.width, m_pictureSize.height);
        if (m_target != nullptr) {
            // Copied as it is: no blending, no filtering.
            SDL_SetTextureScaleMode(m_target, SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(m_target, SDL_BLENDMODE_NONE);
        }
    }

    // Drawing goes into the kept picture, in its own pixels. Outside a frame the renderer
    // maps the mouse with the window's logical size, so a frame drawn into the window
    // itself sets that aside until it is presented.
    bool UseTarget()
    {
        if (m_renderer == nullptr)
            return false;
        if (m_onSurface) {
            EnterDrawing();
            return true;
        }
        if (m_target == nullptr)
            return false;
        if (SDL_GetRenderTarget(m_renderer) != m_target) {
            SDL_SetRenderTarget(m_renderer, m_target);
            ApplyClip();
        }
        return true;
    }

    bool IsDrawing() const
    {
        if (m_renderer == nullptr)
            return false;
        return m_onSurface ? m_drawing : m_target != nullptr && SDL_GetRenderTarget(m_renderer) == m_target;
    }

    void EnterDrawing()
    {
        if (m_drawing)
            return;
        SDL_RenderSetLogicalSize(m_renderer, 0, 0);
        // The bars of a new picture, once: the window's pixels are all black but the picture's.
        if (!m_barsCleared) {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
            m_barsCleared = true;
        }
        const SDL_Rect viewport = ToSdl(PictureRect());
        SDL_RenderSetViewport(m_renderer, &viewport);
        ApplyClip();
        m_drawing = true;
    }

    void LeaveDrawing()
    {
        SDL_RenderSetLogicalSize(m_renderer, m_logical.width, m_logical.height);
        m_drawing = false;
    }

    void ApplyClip()
    {
        const SDL_Rect r = ToSdl(m_clip);
        SDL_RenderSetClipRect(m_renderer, &r);
    }

    void WatchForResets()
    {
        if (!m_watching)
            SDL_AddEventWatch(&SdlRenderDevice::WatchResets, this);
        m_watching = true;
    }

    static int WatchResets(void* self, SDL_Event* event)
    {
        auto* device = static_cast<SdlRenderDevice*>(self);
        if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET)
            device->m_lost = true;
        // SDL drops the window's surface with this event, even at the same size (full
        // screen asked for): the software renderer takes the new one, the picture is gone.
        if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            device->m_surfaceDropped = true;
        return 0;
    }

    void CloseRenderer()
    {
        m_token.reset();
        m_target = nullptr;
        m_drawing = false;
        if (m_renderer != nullptr)
            SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }

    SDL_Renderer* m_renderer = nullptr;
    SDL_Window* m_window = nullptr;
    Size m_logical { 800, 600 };
    // The kept picture (it dies with its renderer), its output size and scale.
    SDL_Texture* m_target = nullptr;
    Size m_targetSize {};
    Size m_pictureSize {};
    float m_scale = 1;
    bool m_fresh = true;
    bool m_filtersEnlarged = true;
    // The window's own pixels are the kept picture (no texture); between the first drawing
    // of a frame and its present the renderer draws in window pixels.
    bool m_onSurface = false;
    bool m_drawing = false;
    bool m_barsCleared = true;
    // The window's pixels as last sent to the display, m_shownWidth to a row.
    std::vector<std::uint32_t> m_shown;
    int m_shownWidth = 0;
    RendererToken m_token;
    // Set from SDL's event watch, which may run wherever an event is pushed.
    std::atomic<bool> m_lost = false;
    std::atomic<bool> m_surfaceDropped = false;
    bool m_watching = false;
    // In output pixels.
    Rect m_clip { -(1 << 20), -(1 << 20), 1 << 20, 1 << 20 };
};

} // namespace

std::unique_ptr<RenderDevice> CreateSdlRenderDevice()
{
    return std::make_unique<SdlRenderDevice>();
}

} // namespace pestrol
