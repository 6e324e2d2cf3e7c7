/*
 * Resolves face names to font files through fontconfig and opens them as FontFace objects with
 * FreeType. The FreeType library sits in a shared_ptr that is handed to each face and to the
 * fallback set, so FT_Done_FreeType runs only when the last holder is gone. The config is counted
 * the same way: the engine holds one reference and FallbackFaces takes another. OpenFace resolves
 * and constructs, and retries once with the default sans family when the resolved file cannot be
 * used.
 */
#include "platform/text/FontEngine.h"

#include "platform/text/FallbackFaces.h"

#include "platform/base/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace pestrol {
namespace {

// Texts of this system are Russian: a face without Cyrillic is a poor match.
constexpr const char* kLanguage = "ru";
// The value is wide because Resolve takes a wide name.
constexpr const wchar_t* kFallbackFamily = L"sans-serif";

std::shared_ptr<FT_LibraryRec_> StartFreeType()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("cannot start FreeType");
    // The deleter runs only after the engine, every face and the fallback set have released the
    // library.
    return std::shared_ptr<FT_LibraryRec_>(library, &FT_Done_FreeType);
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// An empty family adds no FC_FAMILY, leaving the choice to fontconfig's defaults.
Pattern Query(const std::string& family, bool bold, bool italic)
{
    Pattern p(FcPatternCreate());
    if (!family.empty())
        FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddString(p.get(), FC_LANG, reinterpret_cast<const FcChar8*>(kLanguage));
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    return p;
}

std::string StringOf(FcPattern* p, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch)
        return {};
    return reinterpret_cast<const char*>(value);
}

// Elements absent from the match keep the FontSource defaults: index 0, no emboldening and slant
// 0. A matrix with xy 0.2 and yy 1 gives a slant of 0.2, the x shear that Synthesise applies.
FontSource SourceOf(FcPattern* match)
{
    FontSource s;
    s.file = StringOf(match, FC_FILE);
    s.family = StringOf(match, FC_FAMILY);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        s.index = index;
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
        s.embolden = embolden == FcTrue;
    FcMatrix* matrix = nullptr;
    // Requiring yy to be nonzero avoids dividing by zero.
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->yy != 0)
        s.slant = matrix->xy / matrix->yy;
    return s;
}

}  // namespace

// Members initialise in declaration order, so FreeType starts before fontconfig. If the config
// fails, the already-built m_library is released and the destructor does not run.
FontEngine::FontEngine() : m_library(StartFreeType()), m_config(FcInitLoadConfigAndFonts())
{
    if (!m_config)
        throw std::runtime_error("cannot start fontconfig");
    // This step must follow the null check, because FallbackFaces references the config.
    m_fallbacks = std::make_shared<FallbackFaces>(m_library, m_config);
}

// Only the engine's reference is dropped here; the fallback set keeps the config alive for faces
// still in use.
FontEngine::~FontEngine() { FcConfigDestroy(m_config); }

FontSource FontEngine::Resolve(std::wstring_view name, bool bold, bool italic) const
{
    Pattern query = Query(ToUtf8(name), bold, italic);
    // Config and default substitutions must be applied before FcFontMatch; they supply aliases
    // such as metric-compatible families.
    FcConfigSubstitute(m_config, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(m_config, query.get(), &result));
    // With no match, the result is an empty FontSource, whose empty file name FontFace then tries
    // to open.
    return match ? SourceOf(match.get()) : FontSource{};
}

std::unique_ptr<FontFace> FontEngine::OpenFace(std::wstring_view name, std::int32_t height,
                                               bool bold, bool italic) const
{
    // Only the first attempt is caught, so an error from the default-face retry reaches the
    // caller.
    try {
        return std::make_unique<FontFace>(m_library, Resolve(name, bold, italic), height, bold,
                                          italic, m_fallbacks);
    } catch (const std::runtime_error&) {
        // A file fontconfig knows but FreeType cannot use: settle for the default face.
        return std::make_unique<FontFace>(m_library, Resolve(kFallbackFamily, bold, italic),
                                          height, bold, italic, m_fallbacks);
    }
}

}  // namespace pestrol
