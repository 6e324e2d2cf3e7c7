/*
 * Keeps reference-counted pictures in numbered slots that can be found by name. Each picture is
 * backed by a device texture padded to powers of two. An entry's pixels come from a Source
 * function that decodes or returns them on demand, so device textures can be dropped and later
 * rebuilt by PrepareTexture, through RestoreTexture and Upload. Textures are dropped when memory
 * runs short or by the unload calls. An entry with a Rendering gets, for each output scale, a
 * second entry that holds a prescaled copy; the first entry owns one reference to it. SlotCount()
 * is the index that means failure, and freed slots are reused from m_free.
 */
#include "gfx/TextureRegistry.h"

#include "gfx/ImageScale.h"

#include "platform/base/DebugTrace.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace pestrol {

namespace {

std::optional<std::vector<std::uint8_t>> ReadFile(std::wstring_view path)
{
    std::ifstream file(std::filesystem::path(ToUtf8(path)), std::ios::binary);
    if (!file)
        return std::nullopt;
    // An empty file gives an empty vector, which ReadImageSize and decoding later refuse.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The encoded bytes of a picture resource: a view into the executable, or a copy of the
// pack's or a file's bytes.
std::shared_ptr<const ResourceData> EncodedResource(std::wstring_view name)
{
    // A name that parses as a number is looked up only in the current resource library, never as a
    // file. When there is no current library, it yields nothing.
    if (auto number = ResourceLibrary::ParseNumber(name)) {
        const ResourceLibrary* library = ResourceLibrary::Current();
        if (library == nullptr)
            return nullptr;
        if (auto data = library->FindNumbered(*number))
            return std::make_shared<const ResourceData>(std::move(*data));
        return nullptr;
    }
    if (auto bytes = ReadFile(name))
        return std::make_shared<const ResourceData>(std::move(*bytes));
    return nullptr;
}

bool Fits(const DecodedImage& image)
{
    // The pixel count must match width times height, so that indexing with y * width + x later
    // stays inside the vector.
    return image.width >= 0 && image.height >= 0 && image.width <= kMaxImageSide
        && image.height <= kMaxImageSide
        && image.pixels.size() == std::size_t(image.width) * image.height;
}

std::shared_ptr<const DecodedImage> Shared(std::optional<DecodedImage> image)
{
    if (!image || !Fits(*image))
        return nullptr;
    return std::make_shared<const DecodedImage>(std::move(*image));
}

// Filtered on a scaled output, an image's last column and row would be mixed with the
// empty texels beyond it; the device texture repeats them there.
void RepeatEdges(std::uint8_t* memory, int pitch, const Rect& image, Size texture)
{
    // Example: a 3 x 3 image in a 4 x 4 texture copies column 2 into column 3 for rows 0 to 2,
    // then copies row 2 into row 3. Row 2 is 4 pixels by then, including its repeated corner. The
    // column goes first so that the corner is carried down.
    if (image.IsEmpty())
        return;
    if (image.right < texture.width)
        for (int y = 0; y < image.bottom; ++y) {
            auto* row = reinterpret_cast<Colour*>(memory + std::size_t(y) * pitch);
            row[image.right] = row[image.right - 1];
        }
    if (image.bottom < texture.height)
        std::memcpy(memory + std::size_t(image.bottom) * pitch,
            memory + std::size_t(image.bottom - 1) * pitch,
            std::size_t(std::min(image.right + 1, texture.width)) * sizeof(Colour));
}

} // namespace

// Zero or less gives 1; 300 gives 512.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

TextureRegistry::TextureRegistry(std::unique_ptr<RenderDevice> device)
    : m_device(std::move(device))
{
}

TextureRegistry::~TextureRegistry()
{
    // This runs in the body, before any member is destroyed, so the entries' device textures are
    // released while m_device still exists.
    m_entries.clear();
}

TextureRegistry::Entry* TextureRegistry::At(TextureIndex index) const
{
    // Released slots hold null, so they answer the same way as indices past the end.
    return index < m_entries.size() ? m_entries[index].get() : nullptr;
}

TextureIndex TextureRegistry::FindTexture(std::wstring_view name) const
{
    auto it = m_names.find(name);
    return it == m_names.end() ? SlotCount() : it->second;
}

TextureIndex TextureRegistry::AddTextureRef(TextureIndex index)
{
    Entry* entry = At(index);
    if (entry == nullptr)
        return SlotCount();
    ++entry->refCount;
    return index;
}

// A name that is already present counts as a new reference. Every successful call to register or
// load therefore needs a matching ReleaseTexture.
TextureIndex TextureRegistry::Reference(std::wstring_view name)
{
    const TextureIndex index = FindTexture(name);
    return index == SlotCount() ? index : AddTextureRef(index);
}

TextureIndex TextureRegistry::RegisterImage(
    std::wstring_view name, const void* data, std::size_t size)
{
    // An existing name wins, and the given bytes are ignored.
    if (const TextureIndex index = Reference(name); index != SlotCount())
        return index;
    if (data == nullptr)
        return SlotCount();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied because the caller's buffer is not kept. They are decoded now, so bad
    // data is refused before a slot is taken.
    return RegisterEncoded(name,
        std::make_shared<const ResourceData>(std::vector<std::uint8_t>(bytes, bytes + size)),
        true);
}

TextureIndex TextureRegistry::LoadImage(std::wstring_view name)
{
    if (const TextureIndex index = Reference(name); index != SlotCount())
        return index;
    // Only the header is read here; the pixels are decoded when the texture is first prepared.
    return RegisterEncoded(name, EncodedResource(name), false);
}

TextureIndex TextureRegistry::RegisterEncoded(
    std::wstring_view name, std::shared_ptr<const ResourceData> encoded, bool decodeNow)
{
    if (!encoded)
        return SlotCount();
    // A decoded picture keeps only its encoded bytes: a few per cent of its pixels.
    const auto decode = [encoded] { return Shared(DecodeImage(encoded->bytes())); };
    std::shared_ptr<const DecodedImage> image;
    Size size;
    if (decodeNow) {
        // The decoded image is passed on as first, so Register uploads it without decoding a
        // second time.
        image = decode();
        if (!image)
            return SlotCount();
        size = { image->width, image->height };
    } else if (const std::optional<Size> declared = ReadImageSize(encoded->bytes())) {
        size = *declared;
    } else {
        return SlotCount();
    }
    const TextureIndex index = Register(name, size.width, size.height, decode, image.get());
    // On a scaled output the picture is drawn from a copy filtered once to that scale.
    SetRendering(index, [decode](float scale) -> std::optional<DecodedImage> {
        const std::shared_ptr<const DecodedImage> image = decode();
        if (!image)
            return std::nullopt;
        // The decoded rows are packed, so the pitch equals the width. At scale 1.5, 100 pixels
        // become 150, and a size that would round to 0 is held at 1.
        return ScaleImage(image->pixels.data(), image->width, image->width, image->height,
            std::max(1, int(std::lround(image->width * scale))),
            std::max(1, int(std::lround(image->height * scale))));
    });
    return index;
}

TextureIndex TextureRegistry::CreateBlankTexture(std::wstring_view name, int width, int height)
{
    if (const TextureIndex index = Reference(name); index != SlotCount())
        return index;
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide)
        return SlotCount();
    // With an empty source, Register creates the texture at once and Upload fills it with zeros. A
    // size of 0 is allowed.
    return Register(name, width, height, {});
}

TextureIndex TextureRegistry::RegisterPixels(std::wstring_view name, const DecodedImage& image)
{
    if (const TextureIndex index = Reference(name); index != SlotCount())
        return index;
    if (!Fits(image))
        return SlotCount();
    // The copy stays in memory for the entry's whole life, because its source returns it instead
    // of decoding.
    auto kept = std::make_shared<const DecodedImage>(image);
    return Register(name, image.width, image.height, [kept] { return kept; }, kept.get());
}

TextureIndex TextureRegistry::Register(std::wstring_view name, int width, int height,
    Source source, const DecodedImage* first)
{
    auto entry = std::make_unique<Entry>();
    entry->imageRect = { 0, 0, width, height };
    // The texture is padded, for example 300 x 200 in a 512 x 256 texture; imageRect keeps the
    // real size.
    entry->textureWidth = NextPowerOfTwo(width);
    entry->textureHeight = NextPowerOfTwo(height);
    entry->name = name;
    // This is the caller's reference.
    entry->refCount = 1;
    entry->source = std::move(source);
    // When there is a source but no pixels at hand, the device texture waits for PrepareTexture,
    // so nothing is decoded now.
    if (first != nullptr || !entry->source) {
        entry->texture = MakeTexture(name, entry->textureWidth, entry->textureHeight);
        if (!entry->texture)
            return SlotCount();
        // A failed upload still registers the entry, without a texture, so that it can be rebuilt
        // later.
        if (!Upload(*entry, first))
            entry->texture.reset();
    }

    TextureIndex index = SlotCount();
    // Freed slots are reused, the last freed first.
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        m_entries.emplace_back();
    }
    m_names.emplace(entry->name, index);
    m_entries[index] = std::move(entry);
    return index;
}

std::unique_ptr<DeviceTexture> TextureRegistry::MakeTexture(
    std::wstring_view name, int width, int height)
{
    for (;;) {
        try {
            // When memory runs out, another entry's texture is unloaded and creation is tried
            // again. This repeats until creation succeeds or no texture is left to unload.
            return m_device->CreateTexture(width, height);
        } catch (const std::bad_alloc&) {
            if (!UnloadAnother(name))
                return nullptr;
        }
    }
}

bool TextureRegistry::UnloadAnother(std::wstring_view name)
{
    for (const auto& entry : m_entries) {
        // The first loaded texture in slot order is the one dropped. It is rebuilt from its source
        // on the next PrepareTexture, and a blank one comes back cleared.
        if (entry && entry->texture && entry->name != name) {
            entry->texture.reset();
            return true;
        }
    }
    return false;
}

std::shared_ptr<const DecodedImage> TextureRegistry::Image(const Entry& entry) const
{
    return entry.source ? entry.source() : nullptr;
}

bool TextureRegistry::Upload(Entry& entry, const DecodedImage* image)
{
    std::shared_ptr<const DecodedImage> made;
    // When no pixels are given, they come from the source; if there is no source at all, the
    // texture is cleared.
    if (image == nullptr) {
        made = Image(entry);
        image = made.get();
    }
    std::uint8_t* memory = nullptr;
    int pitch = 0;
    if (!entry.texture->Lock(memory, pitch))
        return false;
    const int width = image != nullptr ? std::min(image->width, entry.textureWidth) : 0;
    const int height = image != nullptr ? std::min(image->height, entry.textureHeight) : 0;
    const std::size_t rowBytes = std::size_t(entry.textureWidth) * sizeof(Colour);
    // For 300 x 200 in 512 x 256, rows 0 to 199 copy 1200 bytes and clear the other 848, while
    // rows 200 to 255 are cleared whole. Bytes past rowBytes in a wider pitch are left alone.
    for (int y = 0; y < entry.textureHeight; ++y) {
        std::uint8_t* row = memory + std::size_t(y) * pitch;
        const std::size_t copied = y < height ? std::size_t(width) * sizeof(Colour) : 0;
        if (copied > 0)
            std::memcpy(row, &image->pixels[std::size_t(y) * image->width], copied);
        std::memset(row + copied, 0, rowBytes - copied);
    }
    // This runs only after every row is written, since the repeated row copies pixels from the row
    // above it.
    RepeatEdges(memory, pitch, entry.imageRect, { entry.textureWidth, entry.textureHeight });
    entry.texture->Unlock();
    return true;
}

void TextureRegistry::SetRendering(TextureIndex index, Rendering render)
{
    // Any rendition made by the previous rendering is released first.
    if (Entry* entry = At(index)) {
        DropRendition(*entry);
        entry->render = std::move(render);
    }
}

TextureIndex TextureRegistry::RenditionFor(TextureIndex index, float scale)
{
    Entry* entry = At(index);
    // At scale 1, or for an entry with no rendering, drawing uses the entry's own texture.
    if (entry == nullptr || !entry->render || scale == 1)
        return index;
    if (entry->rendition != kNoRendition && entry->renditionScale == scale)
        return entry->rendition;
    // A different scale replaces the old rendition.
    DropRendition(*entry);
    const std::shared_ptr<const DecodedImage> image = Shared(entry->render(scale));
    if (!image)
        return index;
    // Made again from the rendering when the device is lost: no copy is kept.
    Source source = [render = entry->render, scale] { return Shared(render(scale)); };
    const TextureIndex rendition
        = Register(entry->name + L"\x1F" + std::to_wstring(std::lround(scale * 1000)),
            image->width, image->height, std::move(source), image.get());
    if (rendition == SlotCount())
        return index;
    // The entry owns the rendition's single reference, which DropRendition gives back.
    entry->rendition = rendition;
    entry->renditionScale = scale;
    // The entry's own texture is not drawn while the scale holds.
    entry->texture.reset();
    return rendition;
}

void TextureRegistry::DropRendition(Entry& entry)
{
    const TextureIndex rendition = entry.rendition;
    // The field is cleared before the release, so the entry never names a slot that may already
    // have been freed and reused.
    entry.rendition = kNoRendition;
    if (rendition != kNoRendition)
        ReleaseTexture(rendition);
}

void TextureRegistry::ReleaseTexture(TextureIndex index)
{
    Entry* entry = At(index);
    // Unknown or freed indices are ignored, including the failure index that FindTexture returns.
    if (entry == nullptr || --entry->refCount > 0)
        return;
    // The last reference frees the slot, its name and the rendition the entry owns.
    DropRendition(*entry);
    m_names.erase(entry->name);
    m_entries[index].reset();
    m_free.push_back(index);
}

void TextureRegistry::ReleaseTextureByName(std::wstring_view name)
{
    ReleaseTexture(FindTexture(name));
}

void TextureRegistry::UnloadTexture(TextureIndex index)
{
    // The entry and its references stay; PrepareTexture rebuilds the texture.
    if (Entry* entry = At(index))
        entry->texture.reset();
}

void TextureRegistry::UnloadAllTextures()
{
    // The entries stay in place, and each is rebuilt from its source by PrepareTexture when next
    // used.
    for (const auto& entry : m_entries) {
        if (entry)
            entry->texture.reset();
    }
}

void TextureRegistry::RestoreTexture(TextureIndex index)
{
    Entry* entry = At(index);
    // Does nothing for a texture that is already loaded or for a freed slot.
    if (entry == nullptr || entry->texture)
        return;
    entry->texture = MakeTexture(entry->name, entry->textureWidth, entry->textureHeight);
    if (entry->texture && !Upload(*entry, nullptr))
        entry->texture.reset();
}

DeviceTexture* TextureRegistry::PrepareTexture(TextureIndex index)
{
    // Rebuilds the texture if it was unloaded; the result is null when that fails.
    RestoreTexture(index);
    Entry* entry = At(index);
    return entry != nullptr ? entry->texture.get() : nullptr;
}

int TextureRegistry::GetTexturePitch(TextureIndex index)
{
    DeviceTexture* texture = PrepareTexture(index);
    std::uint8_t* memory = nullptr;
    int pitch = 0;
    // The lock serves only to learn the pitch; 0 means there is no texture or it could not be
    // locked.
    if (texture == nullptr || !texture->Lock(memory, pitch))
        return 0;
    texture->Unlock();
    return pitch;
}

void TextureRegistry::ModifyPixels(
    TextureIndex index, const std::function<void(std::uint8_t*, int, int)>& write)
{
    DeviceTexture* texture = PrepareTexture(index);
    if (texture == nullptr)
        return;
    std::uint8_t* memory = nullptr;
    int pitch = 0;
    if (!texture->Lock(memory, pitch)) {
        DebugTrace(L"ModifyPixels: the texture cannot be locked\n");
        return;
    }
    // The writer gets every row of the padded texture, not only the image's rows. What it writes
    // lives only in the device texture, and a later rebuild uploads from the source again.
    write(memory, pitch, At(index)->textureHeight);
    texture->Unlock();
}

int TextureRegistry::GetRefCount(TextureIndex index) const
{
    const Entry* entry = At(index);
    return entry != nullptr ? entry->refCount : 0;
}

Rect TextureRegistry::GetImageRect(TextureIndex index) const
{
    const Entry* entry = At(index);
    return entry != nullptr ? entry->imageRect : Rect {};
}

Size TextureRegistry::GetTextureSize(TextureIndex index) const
{
    const Entry* entry = At(index);
    return entry != nullptr ? Size { entry->textureWidth, entry->textureHeight } : Size {};
}

bool TextureRegistry::IsTextureLoaded(TextureIndex index) const
{
    const Entry* entry = At(index);
    return entry != nullptr && entry->texture != nullptr;
}

Colour TextureRegistry::GetTexturePixel(TextureIndex index, int x, int y)
{
    const Entry* entry = At(index);
    // Points in the padding or outside the image give 0.
    if (entry == nullptr || !entry->imageRect.Contains(x, y))
        return 0;
    // For an entry loaded by name, this decodes the picture again on each call.
    const std::shared_ptr<const DecodedImage> image = Image(*entry);
    if (image == nullptr || x >= image->width || y >= image->height)
        return 0;
    return image->pixels[std::size_t(y) * image->width + x];
}

std::uint8_t TextureRegistry::GetTextureAlpha(TextureIndex index, int x, int y)
{
    Entry* entry = At(index);
    if (entry == nullptr || !entry->imageRect.Contains(x, y))
        return 0;
    // The alpha of every pixel is kept after the first call, so repeated hit tests decode only
    // once.
    if (entry->opacity.empty()) {
        const std::shared_ptr<const DecodedImage> image = Image(*entry);
        // A blank entry has no source, so it answers 0 everywhere and nothing is cached.
        if (image == nullptr || image->width != entry->imageRect.Width()
            || image->height != entry->imageRect.Height())
            return 0;
        entry->opacity.reserve(image->pixels.size());
        for (const Colour pixel : image->pixels)
            entry->opacity.push_back(std::uint8_t(AlphaOf(pixel)));
    }
    // The values are stored row by row like the decoded pixels, with the image width as the row
    // length.
    return entry->opacity[std::size_t(y) * entry->imageRect.Width() + x];
}

} // namespace pestrol
