#include "gfx/GfxTestSupport.h"
#include "gfx/IMTextView.h"
#include "platform/base/Utf8.h"

namespace pestrol::test {
namespace {

// Pixels of the glyph's picture that the character covers.
int InkOf(IMResourceManager& manager, TextureIndex glyph)
{
    const Rect image = manager.GetImageRect(glyph);
    int ink = 0;
    for (int y = 0; y < image.bottom; ++y)
        for (int x = 0; x < image.right; ++x)
            ink += AlphaOf(manager.GetTexturePixel(glyph, x, y)) > 0x40 ? 1 : 0;
    return ink;
}

struct Name {
    const char* script;
    const wchar_t* text;
    friend void PrintTo(const Name& n, std::ostream* os) { *os << n.script; }
};

class NameInAnyScript : public ProgramRendererTest, public ::testing::WithParamInterface<Name> { };

// A pupil's name in a script the text face lacks: every character is drawn all the same.
TEST_P(NameInAnyScript, EveryCharacterDrawsInk)
{
    IMTextView name;
    name.SetStyle({ .colour = 0xFF000000, .height = 18 });
    name.SetText(GetParam().text);
    for (std::int32_t i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = wchar_t(name.GetChar(i));
        if (c == L' ')
            continue;
        const TextureIndex glyph = Manager().FindTexture(IMTextView::GlyphKey([&] {
            IMGlyph g = name.GetStyle();
            g.character = c;
            return g;
        }()));
        EXPECT_GT(InkOf(Manager(), glyph), 4)
            << GetParam().script << " U+" << std::hex << std::uint32_t(c);
        EXPECT_GT(name.GetCharRect(i).Width(), 1) << GetParam().script;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, NameInAnyScript,
    ::testing::Values(Name { "Arabic", L"ليلى" }, Name { "Hebrew", L"דוד" },
        Name { "Georgian", L"ნინო" }, Name { "Armenian", L"Արամ" }, Name { "Chinese", L"王小明" },
        Name { "Emoji", L"Маша 😀🐱" }, Name { "Mixed", L"Ли Мэй 李梅 ليلى ნინო" }),
    [](const auto& info) { return std::string(info.param.script); });

// Characters the face has keep their own widths beside the ones drawn from another face.
TEST_F(ProgramRendererTest, CharactersTheFaceHasKeepTheirPlaces)
{
    IMTextView plain, mixed;
    plain.SetText(L"Маша");
    mixed.SetText(L"Маша 李梅");
    for (std::int32_t i = 0; i < plain.GetLength(); ++i)
        EXPECT_EQ(mixed.GetCharRect(i), plain.GetCharRect(i)) << i;
}

} // namespace
} // namespace pestrol::test
