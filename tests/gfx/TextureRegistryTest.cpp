/*
 * Tests a texture registry that hands out slot indices for named pictures: shared names with
 * reference counts, reuse of freed slots, power-of-two texture sizes, pixel and alpha reads
 * decoded again from kept bytes, pictures loaded by name and decoded on first draw, and eviction
 * when device memory runs out. The Registry fixture makes solid pictures in memory and reaches the
 * registry through Manager(). RegistryLoad also writes a resource pack and a loose file into a
 * temporary directory and makes a ResourceLibrary current so that LoadImage can resolve names.
 * Every failure is expected to answer with SlotCount() rather than a separate error value.
 */
#include "gfx/FakeRenderDevice.h"
#include "gfx/GfxTestSupport.h"
#include "platform/resources/ResourcePack.h"
#include "platform/base/Utf8.h"

#include "TestResources.h"

#include <unistd.h>

#include <fstream>

namespace pestrol::test {
namespace {

class Registry : public RendererTest {
protected:
    // Encodes a solid width x height picture and registers it under the name; a name already
    // registered answers with its existing index.
    TextureIndex Register(
        const std::wstring& name, int width = 4, int height = 4, Colour colour = kWhite)
    {
        const auto png = MakePng(width, height, Solid(width, height, colour));
        return Manager().RegisterImage(name, png.data(), png.size());
    }
};

TEST_F(Registry, SharesANameAndFreesItWithTheLastRelease)
{
    const TextureIndex first = Register(L"PrintButton");
    EXPECT_EQ(Register(L"PrintButton"), first);
    EXPECT_EQ(Manager().GetRefCount(first), 2);
    EXPECT_EQ(Manager().FindTexture(L"PrintButton"), first);
    Manager().ReleaseTexture(first);
    EXPECT_EQ(Manager().GetRefCount(first), 1);
    Manager().ReleaseTextureByName(L"PrintButton");
    EXPECT_EQ(Manager().GetRefCount(first), 0);
    // Once the last reference goes, the name no longer resolves and lookup answers with
    // SlotCount(), which is 1 here because the freed slot stays in the table.
    EXPECT_EQ(Manager().FindTexture(L"PrintButton"), Manager().SlotCount());
    Manager().ReleaseTexture(first); // a third release does nothing
    // An index past the table is ignored, as is the extra release before it; neither grows nor
    // shrinks the table.
    Manager().ReleaseTexture(Manager().SlotCount() + 5);
    EXPECT_EQ(Manager().SlotCount(), 1u);
}

TEST_F(Registry, KeepsIndicesStableAndReusesTheLastFreedFirst)
{
    EXPECT_EQ(Register(L"A"), 0u);
    EXPECT_EQ(Register(L"B"), 1u);
    EXPECT_EQ(Register(L"C"), 2u);
    Manager().ReleaseTextureByName(L"A");
    Manager().ReleaseTextureByName(L"B");
    // Freed slots are reused last freed first: B's slot 1 was freed after A's slot 0, so D gets 1
    // and E gets 0, and only F, with no free slot left, appends slot 3.
    EXPECT_EQ(Register(L"D"), 1u);
    EXPECT_EQ(Register(L"E"), 0u);
    EXPECT_EQ(Manager().SlotCount(), 3u);
    EXPECT_EQ(Manager().FindTexture(L"C"), 2u);
    EXPECT_EQ(Register(L"F"), 3u);
}

TEST_F(Registry, UnknownNamesAndEmptySlotsAnswerTheSlotCount)
{
    // With an empty table, "not found" is 0; after one registration it becomes 1, so callers must
    // compare with SlotCount() and not with a fixed value.
    EXPECT_EQ(Manager().FindTexture(L"nothing"), 0u);
    Register(L"A");
    EXPECT_EQ(Manager().FindTexture(L"nothing"), 1u);
    // Adding a reference to a slot that does not exist answers SlotCount() (1); on a live slot it
    // answers the index and raises the count from 1 to 2.
    EXPECT_EQ(Manager().AddTextureRef(7), 1u);
    EXPECT_EQ(Manager().AddTextureRef(0), 0u);
    EXPECT_EQ(Manager().GetRefCount(0), 2);
}

TEST_F(Registry, RoundsTexturesUpToPowersOfTwo)
{
    struct Case {
        int width, height, textureWidth, textureHeight;
    };
    // Each side rounds up to a power of two on its own: 148 x 47 becomes 256 x 64, 1 x 19 becomes
    // 1 x 32, and sides already a power of two, 1 included, stay.
    const Case cases[] = { { 21, 21, 32, 32 }, { 800, 600, 1024, 1024 }, { 1, 1, 1, 1 },
        { 1, 19, 1, 32 }, { 148, 47, 256, 64 }, { 16, 16, 16, 16 } };
    for (const Case& c : cases) {
        const std::wstring name = std::to_wstring(c.width) + L"x" + std::to_wstring(c.height);
        const TextureIndex index = Register(name, c.width, c.height);
        EXPECT_EQ(Manager().GetImageRect(index), (Rect { 0, 0, c.width, c.height }));
        EXPECT_EQ(Manager().GetTextureSize(index), (Size { c.textureWidth, c.textureHeight }));
        // The row pitch is four bytes per texel of the texture width, e.g. 256 * 4 = 1024 for the
        // 148 x 47 picture, not of the image width.
        EXPECT_EQ(Manager().GetTexturePitch(index), c.textureWidth * 4);
    }
}

// A picture keeps its encoded bytes, not its pixels: what is read back is decoded again,
// and the hit-test mask follows the picture's opacity.
TEST_F(Registry, ReadsPixelsAndOpacityBackFromThePicturesSource)
{
    // Six pixels in row order for a 3 x 2 picture, mixing opaque, partly transparent and fully
    // transparent ones.
    const auto png = MakePng(3, 2, { 0xFFFF0000, 0x80FF0000, 0, 0xFF00FF00, 0x01000000, 0xFF0000FF });
    const TextureIndex index = Manager().RegisterImage(L"mixed", png.data(), png.size());
    struct Case {
        int x, y;
        Colour pixel;
    };
    // The last four cases lie outside the 3 x 2 image (past the right edge, below it, at a
    // negative x, beyond both) and read as 0 with alpha 0.
    const Case cases[] = { { 0, 0, 0xFFFF0000 }, { 1, 0, 0x80FF0000 }, { 2, 0, 0 },
        { 0, 1, 0xFF00FF00 }, { 1, 1, 0x01000000 }, { 2, 1, 0xFF0000FF },
        { 3, 1, 0 }, { 0, 2, 0 }, { -1, 0, 0 }, { 3, 3, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(Manager().GetTexturePixel(index, c.x, c.y), c.pixel) << c.x << "," << c.y;
        EXPECT_EQ(Manager().GetTextureAlpha(index, c.x, c.y), AlphaOf(c.pixel)) << c.x << "," << c.y;
    }
    // After unloading, pixels and alpha still answer from the kept encoded bytes, and restoring
    // does not change the reference count.
    Manager().UnloadTexture(index);
    EXPECT_FALSE(Manager().IsTextureLoaded(index));
    EXPECT_EQ(Manager().GetTexturePixel(index, 2, 1), 0xFF0000FFu);
    EXPECT_EQ(Manager().GetTextureAlpha(index, 1, 0), 0x80);
    Manager().RestoreTexture(index);
    EXPECT_TRUE(Manager().IsTextureLoaded(index));
    EXPECT_EQ(Manager().GetRefCount(index), 1);

    const TextureIndex video = Manager().CreateBlankTexture(L"video", 4, 4);
    EXPECT_EQ(Manager().GetTextureAlpha(video, 1, 1), 0) << "a blank texture is never hit";
}

TEST_F(Registry, BlankTexturesAreTransparentAndModifiable)
{
    const TextureIndex video = Manager().CreateBlankTexture(L"video", 320, 240);
    EXPECT_EQ(Manager().GetImageRect(video), (Rect { 0, 0, 320, 240 }));
    // 320 x 240 rounds up to a 512 x 256 texture.
    EXPECT_EQ(Manager().GetTextureSize(video), (Size { 512, 256 }));
    // A second request for a registered name returns the same slot and only adds a reference; its
    // new size is not applied.
    EXPECT_EQ(Manager().CreateBlankTexture(L"video", 1, 1), video);
    EXPECT_EQ(Manager().GetRefCount(video), 2);
    // A width this large cannot be created, so the call answers SlotCount().
    EXPECT_EQ(Manager().CreateBlankTexture(L"huge", 100000, 4), Manager().SlotCount());

    int seenHeight = 0;
    // The callback gets the whole texture: its height is the texture's 256, and rows must be
    // stepped by pitch, so the loop writes only the 320 x 240 image area.
    Manager().ModifyPixels(video, [&](std::uint8_t* pixels, int pitch, int height) {
        seenHeight = height;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                reinterpret_cast<Colour*>(pixels + y * pitch)[x] = 0xFF00FF00;
    });
    EXPECT_EQ(seenHeight, 256) << "the whole texture, beyond the image";
    Manager().BeginFrame();
    Manager().DrawTexture(video, { 0, 0, 320, 240 }, nullptr, kWhite, 0);
    EXPECT_EQ(PixelAt(100, 100), 0xFF00FF00u);
    // The written pixels reach the screen when drawn, but a blank texture has no source bytes, so
    // reading back still gives 0.
    EXPECT_EQ(Manager().GetTexturePixel(video, 100, 100), 0u) << "what is written is not kept";
}

class RegistryLoad : public Registry {
protected:
    // Stores the same picture twice: as resource 160 inside a pack and as a loose file named 160,
    // so one number can be resolved either way. The directory name carries the process id to keep
    // concurrent test processes apart.
    void SetUp() override
    {
        Registry::SetUp();
        m_dir
            = std::filesystem::temp_directory_path() / ("pestrol-gfx-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_png = MakePng(5, 3, Solid(5, 3, 0xFF123456));
        ASSERT_TRUE(ResourcePack::Write(m_dir / "Animations.dll", { { 160, m_png } }));
        std::ofstream(m_dir / "160", std::ios::binary)
            .write(reinterpret_cast<const char*>(m_png.data()), std::streamsize(m_png.size()));
        m_library = std::make_unique<ResourceLibrary>(TestResources(), m_dir / "Animations.dll");
        ResourceLibrary::SetCurrent(m_library.get());
    }
    void TearDown() override
    {
        // The current library is cleared first, so nothing still points at m_library when the
        // fixture is destroyed.
        ResourceLibrary::SetCurrent(nullptr);
        std::filesystem::remove_all(m_dir);
        Registry::TearDown();
    }

    std::filesystem::path m_dir;
    std::vector<std::uint8_t> m_png;
    std::unique_ptr<ResourceLibrary> m_library;
};

TEST_F(RegistryLoad, ReadsNumbersAsResourcesAndEverythingElseAsFiles)
{
    // A name of digits only is looked up as a resource number in the current library.
    const TextureIndex fromPack = Manager().LoadImage(L"160");
    ASSERT_NE(fromPack, Manager().SlotCount());
    EXPECT_EQ(Manager().GetImageRect(fromPack), (Rect { 0, 0, 5, 3 }));
    EXPECT_EQ(Manager().GetTexturePixel(fromPack, 4, 2), 0xFF123456u);
    EXPECT_EQ(Manager().LoadImage(L"00160"), 1u) << "another name, decoded anew";

    // A full path is not a number, so it is read as a file, giving a different slot from the
    // resource despite the same bytes.
    const std::wstring file = FromUtf8((m_dir / "160").string());
    const TextureIndex fromFile = Manager().LoadImage(file);
    EXPECT_NE(fromFile, fromPack);
    EXPECT_EQ(Manager().GetImageRect(fromFile), (Rect { 0, 0, 5, 3 }));
    EXPECT_EQ(Manager().LoadImage(file), fromFile);
    EXPECT_EQ(Manager().GetRefCount(fromFile), 2);
}

TEST_F(RegistryLoad, RegistersNothingForWhatCannotBeDecodedOrFound)
{
    const std::wstring missing[] = {
        L" 160", // not a number: a file that does not exist
        L"111", // an embedded resource that is no picture
        L"500", // in neither the program nor the pack
        L"/nonexistent/picture.png",
        L"",
    };
    for (const std::wstring& name : missing) {
        // Nothing is registered, so each failure answers 0, which is SlotCount() on an empty
        // table.
        EXPECT_EQ(Manager().LoadImage(name), 0u) << ToUtf8(name);
        EXPECT_EQ(Manager().FindTexture(name), 0u);
    }
    EXPECT_EQ(Manager().SlotCount(), 0u);
}

// A picture loaded by name is decoded only when first drawn: those no screen shows cost no
// decoding and no texture. One whose pixels prove damaged shows nothing.
TEST_F(RegistryLoad, DecodesAPictureWhenItIsFirstDrawn)
{
    // Cut to half its length plus 10 bytes: the header still gives the 5 x 3 size, but the pixel
    // data cannot be decoded.
    std::vector<std::uint8_t> damaged = m_png;
    damaged.resize(damaged.size() / 2 + 10);
    // The pack is rewritten with both entries and a new library made current, since the one from
    // SetUp lacks resource 161.
    ASSERT_TRUE(ResourcePack::Write(m_dir / "Animations.dll", { { 160, m_png }, { 161, damaged } }));
    m_library = std::make_unique<ResourceLibrary>(TestResources(), m_dir / "Animations.dll");
    ResourceLibrary::SetCurrent(m_library.get());

    const TextureIndex good = Manager().LoadImage(L"160");
    const TextureIndex bad = Manager().LoadImage(L"161");
    ASSERT_NE(bad, Manager().SlotCount()) << "its header is whole";
    EXPECT_EQ(Manager().GetImageRect(bad), (Rect { 0, 0, 5, 3 }));
    // Loading by name only registers; neither picture has a texture until it is drawn.
    EXPECT_FALSE(Manager().IsTextureLoaded(good));
    EXPECT_FALSE(Manager().IsTextureLoaded(bad));

    Manager().BeginFrame();
    Manager().DrawTexture(good, { 0, 0, 5, 3 }, nullptr, kWhite, 0);
    Manager().DrawTexture(bad, { 10, 0, 15, 3 }, nullptr, kWhite, 0);
    EXPECT_TRUE(Manager().IsTextureLoaded(good));
    EXPECT_EQ(PixelAt(4, 2), 0xFF123456u);
    // The damaged picture draws nothing, so the frame's opaque black shows through, and its pixels
    // and alpha read as 0.
    EXPECT_EQ(PixelAt(12, 1), kOpaqueBlack) << "nothing drawn";
    EXPECT_EQ(Manager().GetTexturePixel(bad, 1, 1), 0u);
    EXPECT_EQ(Manager().GetTextureAlpha(bad, 1, 1), 0);
}

TEST(RegistryMemory, UnloadsAnotherTextureWhenTextureMemoryRunsOut)
{
    // The device is built with 2, under which a third texture does not fit, so registering C
    // unloads another texture to make room.
    TextureRegistry registry(std::make_unique<FakeRenderDevice>(2));
    const auto png = MakePng(2, 2, Solid(2, 2, kWhite));
    const TextureIndex a = registry.RegisterImage(L"A", png.data(), png.size());
    const TextureIndex b = registry.RegisterImage(L"B", png.data(), png.size());
    const TextureIndex c = registry.RegisterImage(L"C", png.data(), png.size());
    EXPECT_EQ(c, 2u);
    EXPECT_FALSE(registry.IsTextureLoaded(a)) << "the first other texture made room";
    EXPECT_TRUE(registry.IsTextureLoaded(b));

    // Restoring A in turn unloads B, which can be decoded again from its bytes; eviction leaves
    // all three reference counts at 1.
    registry.RestoreTexture(a);
    EXPECT_TRUE(registry.IsTextureLoaded(a));
    EXPECT_FALSE(registry.IsTextureLoaded(b));
    EXPECT_EQ(registry.GetTexturePixel(b, 1, 1), kWhite) << "B comes back from its bytes";
    EXPECT_EQ(registry.GetRefCount(a) + registry.GetRefCount(b) + registry.GetRefCount(c), 3);
}

TEST(RegistryMemory, GivesUpWhenNothingIsLeftToUnload)
{
    // Built with 0, no texture fits and there is nothing to unload, so registration fails and
    // leaves no slot behind.
    TextureRegistry registry(std::make_unique<FakeRenderDevice>(0));
    const auto png = MakePng(2, 2, Solid(2, 2, kWhite));
    EXPECT_EQ(registry.RegisterImage(L"A", png.data(), png.size()), 0u);
    EXPECT_EQ(registry.SlotCount(), 0u);
}

} // namespace
} // namespace pestrol::test
