/*
 * Runs the single process-wide drawing object, which CreateRenderer makes, ResourceManager() hands
 * out and DestroyRenderer deletes. The texture registry base holds the render device, and every
 * device call here goes through Device(). A frame runs BeginFrame, or StartFrame followed by
 * ClearViewport per area, then DrawTexture calls, then EndFrame, which counts and presents. After
 * the device is lost, IsDeviceLost reports it and RestoreDevice unloads all textures and reopens
 * the device with the parameters last passed to CreateDevice. Glyph textures come from the
 * GlyphCache and are registered with a callback that redraws them for a scaled output.
 */
#include "gfx/IMResourceManager.h"

#include "gfx/DefaultSkin.h"
#include "gfx/GlyphCache.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugTrace.h"
#include "platform/resources/ResourceLibrary.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace pestrol {

namespace {
// Set only by CreateRenderer and cleared by DestroyRenderer or by a failed creation.
IMResourceManager* g_manager = nullptr;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRefreshRate = 75;

// A part of an image in the pixels of its picture made for another scale.
Rect ScaledPart(const Rect& part, const Rect& image, const Rect& rendition)
{
    // Treats the right and bottom edges of each rectangle as its width and height. For example,
    // left 10 in an image 20 wide, with a rendition 40 wide, becomes 20. A zero-sized image leaves
    // the coordinate unchanged.
    const auto at = [](std::int32_t v, std::int32_t from, std::int32_t to) {
        return from == 0 ? v : std::int32_t(std::lround(double(v) * to / from));
    };
    return { at(part.left, image.right, rendition.right), at(part.top, image.bottom, rendition.bottom),
        at(part.right, image.right, rendition.right), at(part.bottom, image.bottom, rendition.bottom) };
}
} // namespace

IMResourceManager::IMResourceManager(std::unique_ptr<RenderDevice> device)
    : TextureRegistry(std::move(device))
    , m_glyphs(std::make_unique<GlyphCache>())
{
}

IMResourceManager::~IMResourceManager() = default;

int IMResourceManager::CreateDevice(
    SDL_Window* window, bool windowed, int width, int height, int refresh)
{
    // The parameters are stored before the device is opened, so that RestoreDevice can retry with
    // them even when this attempt fails.
    m_window = window;
    m_windowed = windowed;
    m_refreshRate = refresh;
    m_backBuffer = { width, height };
    UnloadAllTextures();
    // Whatever size the device actually gives replaces the requested size; on failure the
    // requested size is kept.
    const auto backBuffer = Device().Open(window, windowed, { width, height });
    m_deviceLost = !backBuffer;
    if (!backBuffer)
        return 1;
    m_backBuffer = *backBuffer;
    SetViewport({ 0, 0, m_backBuffer.width, m_backBuffer.height });
    return 0;
}

bool IMResourceManager::IsDeviceLost()
{
    // Loss is sticky: once it is seen, the device is not asked again until CreateDevice succeeds.
    if (!m_deviceLost)
        m_deviceLost = Device().IsLost();
    return m_deviceLost;
}

bool IMResourceManager::RestoreDevice()
{
    UnloadAllTextures();
    if (m_deviceLost)
        CreateDevice(m_window, m_windowed, m_backBuffer.width, m_backBuffer.height, m_refreshRate);
    return !m_deviceLost;
}

void IMResourceManager::BeginFrame()
{
    // The result of StartFrame is ignored here because the whole viewport is cleared anyway.
    StartFrame();
    ClearViewport();
}

bool IMResourceManager::StartFrame()
{
    return Device().BeginFrame();
}

void IMResourceManager::ClearViewport()
{
    Device().Clear(kOpaqueBlack);
}

float IMResourceManager::OutputScale() const
{
    return Device().OutputScale();
}

void IMResourceManager::EndFrame()
{
    const Rect whole { 0, 0, m_backBuffer.width, m_backBuffer.height };
    EndFrame(std::span(&whole, 1));
}

void IMResourceManager::EndFrame(std::span<const Rect> areas)
{
    // Both counters grow here; CountIdlePass adds only to m_frameCount, so the two differ by the
    // number of idle passes.
    ++m_frameCount;
    ++m_presented;
    Device().Present(areas);
}

void IMResourceManager::DrawTexture(
    TextureIndex index, const Rect& dest, const Rect* source, Colour colour, float angle)
{
    // The source rectangle stays in the units of the original image, and it is mapped onto the
    // rendition only when a different rendition is chosen.
    const TextureIndex shown = RenditionFor(index, Device().OutputScale());
    DeviceTexture* texture = PrepareTexture(shown);
    if (texture == nullptr || dest.IsEmpty())
        return;
    Rect part = source != nullptr ? *source : GetImageRect(index);
    if (shown != index)
        part = ScaledPart(part, GetImageRect(index), GetImageRect(shown));
    const QuadF quad { float(m_origin.x + dest.left), float(m_origin.y + dest.top),
        float(m_origin.x + dest.right), float(m_origin.y + dest.bottom) };
    // The device takes degrees: an angle of π/2 radians becomes 90.
    Device().Draw(*texture, part, quad, colour, angle * 180.0 / std::numbers::pi);
}

void IMResourceManager::SetViewport(const Rect& viewport)
{
    m_viewport = viewport;
    Device().SetClip(viewport);
}

bool IMResourceManager::ReadFramePixels(const Rect& area, std::vector<Colour>& pixels)
{
    return Device().ReadPixels(area, pixels);
}

void IMResourceManager::RegisterDefaultSkin()
{
    const ResourceLibrary* library = ResourceLibrary::Current();
    if (library == nullptr)
        return;
    for (const wchar_t* name : DefaultSkinNames()) {
        // Names that the library lacks are skipped; with no current library nothing is registered.
        if (auto block = library->FindNamed(name))
            RegisterImage(name, block->data(), block->size());
    }
}

void IMResourceManager::ReleaseDefaultSkin()
{
    const ResourceLibrary* library = ResourceLibrary::Current();
    for (const wchar_t* name : DefaultSkinNames()) {
        // Only what RegisterDefaultSkin took: a skin name registered by someone else stays.
        if (library != nullptr && library->FindNamed(name))
            ReleaseTextureByName(name);
    }
}

int IMResourceManager::GetFont(
    std::wstring_view face, std::int32_t height, bool bold, bool italic, bool underline)
{
    return m_glyphs->GetFont(face, height, bold, italic, underline);
}

int IMResourceManager::FontCount() const
{
    return m_glyphs->FontCount();
}

FontFace* IMResourceManager::GetFontFace(int font)
{
    return m_glyphs->Font(font);
}

TextureIndex IMResourceManager::CreateGlyph(std::wstring_view key, wchar_t ch,
    std::optional<Size> size, Colour text, std::int32_t height, std::wstring_view face, bool italic,
    bool bold, bool underline, Colour background)
{
    // An existing key only gains a reference, and the arguments are not rasterised again. The
    // first registration under a key therefore fixes its picture.
    if (const TextureIndex index = FindTexture(key); index != SlotCount())
        return AddTextureRef(index);
    const DecodedImage image
        = m_glyphs->Rasterise(ch, size, text, height, face, italic, bold, underline, background);
    const TextureIndex index = RegisterPixels(key, image);
    // On a scaled output the character is drawn from the font at the scaled height.
    const Size cell { image.width, image.height };
    // The callback captures the unscaled cell and its own copy of the face, because the view
    // passed in need not outlive this call. Each scaled rendition then has the unscaled size
    // multiplied by the scale.
    SetRendering(index,
        [glyphs = m_glyphs.get(), ch, cell, text, height, face = std::wstring(face), italic, bold,
            underline, background](float scale) -> std::optional<DecodedImage> {
            return glyphs->Rasterise(
                ch, cell, text, height, face, italic, bold, underline, background, scale);
        });
    return index;
}

void CreateRenderer(SDL_Window* window, bool windowed)
{
    auto manager = std::make_unique<IMResourceManager>(CreateSdlRenderDevice());
    // The global is set before the device is opened and reset if opening throws or fails. The
    // unique_ptr then deletes the manager as the exception leaves the function.
    g_manager = manager.get();
    manager->SetStartTime(TickCount());
    try {
        if (manager->CreateDevice(window, windowed, kWidth, kHeight, kRefreshRate) != 0)
            throw std::runtime_error("Не могу создать устройство Direct3D");
    } catch (...) {
        g_manager = nullptr;
        throw;
    }
    // After the device: SDL sets hints while it makes a renderer, and the audio thread reads
    // them unlocked as it starts.
    manager->InitSound();
    manager->RegisterDefaultSkin();
    // Ownership passes to g_manager, which DestroyRenderer deletes.
    manager.release();
}

void DestroyRenderer()
{
    if (g_manager == nullptr)
        return;
    g_manager->ReleaseDefaultSkin();
    std::uint32_t elapsed = TickCount() - g_manager->StartTime();
    // A zero elapsed time is raised to 1 to avoid dividing by zero. For example, 1500 frames over
    // 20000 ms trace as 1500 × 1000 / 20000 = 75.
    if (elapsed == 0)
        elapsed = 1;
    const std::uint32_t fps = g_manager->FrameCount() * 1000u / elapsed;
    DebugTrace(L"FPS: " + std::to_wstring(fps) + L"\n");
    delete g_manager;
    g_manager = nullptr;
}

IMResourceManager* ResourceManager()
{
    return g_manager;
}

} // namespace pestrol
