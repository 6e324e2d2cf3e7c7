/*
 * Finds a face for a character the text's own face lacks, by asking fontconfig for ranked
 * candidates and opening the chosen file with FreeType. FaceFor checks its per-character cache,
 * then FileFor sorts fonts for a sans-serif pattern holding the character and takes the first
 * usable one, and Open loads that file and index once into a per-file cache. Both caches keep null
 * results, so a failed lookup or open is not repeated. The destructor frees every opened face and
 * drops the fontconfig reference the constructor took.
 */
#include "platform/text/FallbackFaces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace pestrol {
namespace {

// These deleters let unique_ptr free fontconfig objects on every return path.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};

// Sans faces first, outlines only: colour bitmaps (emoji) cannot be drawn as a path.
std::unique_ptr<FcPattern, PatternDeleter> QueryFor(char32_t ch)
{
    std::unique_ptr<FcPattern, PatternDeleter> p(FcPatternCreate());
    std::unique_ptr<FcCharSet, CharSetDeleter> chars(FcCharSetCreate());
    FcCharSetAddChar(chars.get(), ch);
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddCharSet(p.get(), FC_CHARSET, chars.get());
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    FcPatternAddBool(p.get(), FC_COLOR, FcFalse);
    return p;
}

// FcFontSort ranks fonts by closeness, so candidates can still lack the character or be bitmap or
// colour fonts. A missing FC_SCALABLE counts as not scalable, and a missing FC_COLOR counts as not
// colour.
bool Usable(FcPattern* font, char32_t ch)
{
    FcCharSet* chars = nullptr;
    FcBool scalable = FcFalse;
    FcBool colour = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcPatternGetBool(font, FC_COLOR, 0, &colour);
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch
        && FcCharSetHasChar(chars, ch) && scalable && !colour;
}

}  // namespace

FallbackFaces::FallbackFaces(std::shared_ptr<FT_LibraryRec_> library, FcConfig* config)
    : m_library(std::move(library)), m_config(config)
{
    // Holding its own reference keeps the config alive for the faces that outlive the engine. The
    // engine's FcConfigDestroy then drops only the engine's reference.
    FcConfigReference(m_config);
}

FallbackFaces::~FallbackFaces()
{
    // Null entries are remembered failures, so only the faces that actually opened are released.
    for (const auto& [file, face] : m_byFile)
        if (face)
            FT_Done_Face(face);
    FcConfigDestroy(m_config);
}

FT_FaceRec_* FallbackFaces::FaceFor(char32_t ch)
{
    // The cache also holds null for characters already known to have no face.
    if (auto it = m_byCharacter.find(ch); it != m_byCharacter.end())
        return it->second;
    int index = 0;
    const std::string file = FileFor(ch, index);
    FT_FaceRec_* face = file.empty() ? nullptr : Open(file, index);
    // The face's Unicode charmap may still lack a character that fontconfig's charset claims. The
    // character then counts as having no face, while the face stays cached for other characters.
    if (face && FT_Get_Char_Index(face, FT_ULong(ch)) == 0)
        face = nullptr;
    m_byCharacter.emplace(ch, face);
    return face;
}

std::string FallbackFaces::FileFor(char32_t ch, int& index) const
{
    auto query = QueryFor(ch);
    FcConfigSubstitute(m_config, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontSort(m_config, query.get(), FcFalse, nullptr, &result));
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        if (!Usable(font, ch) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        // An absent FC_INDEX leaves index as the caller set it; FaceFor passes 0.
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // The path is copied into the returned std::string before `fonts` frees the pattern that
        // owns it.
        return reinterpret_cast<const char*>(file);
    }
    return {};
}

FT_FaceRec_* FallbackFaces::Open(const std::string& file, int index)
{
    // The index is part of the key because one collection file can hold several faces.
    const auto key = std::pair(file, index);
    if (auto it = m_byFile.find(key); it != m_byFile.end())
        return it->second;
    FT_Face face = nullptr;
    // Faces without outlines or with a zero em are rejected, because LoadGlyph divides by the
    // fallback face's units_per_EM.
    if (FT_New_Face(m_library.get(), file.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face)
        || face->units_per_EM == 0) {
        if (face)
            FT_Done_Face(face);
        face = nullptr;
    }
    if (face)
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    m_byFile.emplace(key, face);
    return face;
}

}  // namespace pestrol
