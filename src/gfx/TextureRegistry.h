#pragma once

#include "gfx/ImageDecoder.h"
#include "platform/base/Colour.h"
#include "platform/base/Rect.h"
#include "platform/window/RenderDevice.h"
#include "platform/resources/ResourceLibrary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

using TextureIndex = std::uint32_t;

// Named, reference-counted textures with stable indices. Every texture can make its pixels
// again, so it survives a lost device: a decoded picture from its encoded bytes, a picture
// for another scale from its rendering, pixels handed in from a copy kept of them. The device
// textures are a cache over those sources, unloaded when texture memory runs short.
class TextureRegistry {
public:
    explicit TextureRegistry(std::unique_ptr<RenderDevice> device);
    virtual ~TextureRegistry();
    TextureRegistry(const TextureRegistry&) = delete;
    TextureRegistry& operator=(const TextureRegistry&) = delete;

    // The index registered under `name`, or SlotCount() when there is none.
    TextureIndex FindTexture(std::wstring_view name) const;
    TextureIndex AddTextureRef(TextureIndex index);
    // Decodes PNG or JPEG data (keeping the encoded bytes, not the pixels); on failure
    // registers nothing and answers SlotCount().
    TextureIndex RegisterImage(std::wstring_view name, const void* data, std::size_t size);
    // A decimal resource number (the program's own resources, then the pack), else a file.
    // Only the header is read now: the picture is decoded when first drawn or read, so a
    // picture no screen shows costs nothing; one whose pixels prove damaged shows nothing.
    TextureIndex LoadImage(std::wstring_view name);
    TextureIndex CreateBlankTexture(std::wstring_view name, int width, int height);
    // Registers rows of `image.width` ARGB pixels (the glyph cache's pictures), keeping a copy.
    TextureIndex RegisterPixels(std::wstring_view name, const DecodedImage& image);
    // Lets an entry be drawn from a sharper picture on an output of another scale: `render`
    // makes the picture for a scale, its pixels standing for the entry's image rectangle.
    using Rendering = std::function<std::optional<DecodedImage>(float scale)>;
    void SetRendering(TextureIndex index, Rendering render);
    // What to draw for the entry on an output of `scale`: its picture for that scale (made
    // on first request, kept until the scale changes or the entry goes), else the entry.
    // While the picture for the scale is drawn, the entry's own device texture is let go.
    TextureIndex RenditionFor(TextureIndex index, float scale);
    void ReleaseTexture(TextureIndex index);
    void ReleaseTextureByName(std::wstring_view name);

    void UnloadTexture(TextureIndex index);
    void UnloadAllTextures();
    void RestoreTexture(TextureIndex index);
    int GetTexturePitch(TextureIndex index);
    // `write` gets the locked pixels of the whole texture, their row pitch in bytes and the
    // texture's height in rows. What is written is not kept: a lost device loses it.
    void ModifyPixels(
        TextureIndex index, const std::function<void(std::uint8_t*, int, int)>& write);

    TextureIndex SlotCount() const { return static_cast<TextureIndex>(m_entries.size()); }
    // Zero for an empty slot.
    int GetRefCount(TextureIndex index) const;
    // (0, 0, image width, image height); empty for an empty slot.
    Rect GetImageRect(TextureIndex index) const;
    // The power-of-two size of the texture.
    Size GetTextureSize(TextureIndex index) const;
    bool IsTextureLoaded(TextureIndex index) const;
    // A pixel of the image, made again from the entry's source (restoring the texture
    // first); 0 outside the image and for a blank texture. Slow: for checks, not per frame.
    Colour GetTexturePixel(TextureIndex index, int x, int y);
    // The opacity of a pixel, from a mask of the image made on the first call and kept: the
    // pixel hit test. 0 outside the image and for a blank texture.
    std::uint8_t GetTextureAlpha(TextureIndex index, int x, int y);

protected:
    RenderDevice& Device() { return *m_device; }
    const RenderDevice& Device() const { return *m_device; }
    // The entry's device texture, made again from its source when it was unloaded.
    DeviceTexture* PrepareTexture(TextureIndex index);

private:
    // Makes the entry's image again: rows of image width; null when it cannot.
    using Source = std::function<std::shared_ptr<const DecodedImage>()>;

    struct Entry {
        std::unique_ptr<DeviceTexture> texture;
        Rect imageRect;
        int textureWidth = 0;
        int textureHeight = 0;
        std::wstring name;
        int refCount = 0;
        // None for a blank texture.
        Source source;
        // Image height rows of image width opacities; empty until the first hit test.
        std::vector<std::uint8_t> opacity;
        Rendering render;
        float renditionScale = 1;
        TextureIndex rendition = kNoRendition;
    };
    static constexpr TextureIndex kNoRendition = ~TextureIndex(0);

    void DropRendition(Entry& entry);

    Entry* At(TextureIndex index) const;
    // The device texture is made now from `first` (the source's image, when the caller has
    // it at hand) or blank for an entry without a source; otherwise when first drawn.
    TextureIndex Register(std::wstring_view name, int width, int height, Source source,
        const DecodedImage* first = nullptr);
    TextureIndex Reference(std::wstring_view name);
    std::unique_ptr<DeviceTexture> MakeTexture(std::wstring_view name, int width, int height);
    bool UnloadAnother(std::wstring_view name);
    bool Upload(Entry& entry, const DecodedImage* image);
    std::shared_ptr<const DecodedImage> Image(const Entry& entry) const;
    // `decodeNow` decodes the picture at once (refusing damaged pixels), else reads only
    // its header.
    TextureIndex RegisterEncoded(
        std::wstring_view name, std::shared_ptr<const ResourceData> encoded, bool decodeNow);

    std::unique_ptr<RenderDevice> m_device;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<std::wstring, TextureIndex, std::less<>> m_names;
    std::vector<TextureIndex> m_free;
};

// The smallest power of two not less than `n` (1 for anything below 2).
int NextPowerOfTwo(int n);

} // namespace pestrol
