#pragma once

#include <map>
#include <memory>
#include <string>

typedef struct _FcConfig FcConfig;
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace pestrol {

// The faces that draw the characters a text's own face lacks: for each character, the
// first outline face that fontconfig ranks for it and that has it. Faces are opened once
// and shared by every font; a character no face has is remembered as such.
class FallbackFaces {
public:
    FallbackFaces(std::shared_ptr<FT_LibraryRec_> library, FcConfig* config);
    ~FallbackFaces();
    FallbackFaces(const FallbackFaces&) = delete;
    FallbackFaces& operator=(const FallbackFaces&) = delete;

    // A face with an outline for `ch`, or null.
    FT_FaceRec_* FaceFor(char32_t ch);

private:
    std::string FileFor(char32_t ch, int& index) const;
    FT_FaceRec_* Open(const std::string& file, int index);

    std::shared_ptr<FT_LibraryRec_> m_library;
    FcConfig* m_config;
    std::map<char32_t, FT_FaceRec_*> m_byCharacter;
    std::map<std::pair<std::string, int>, FT_FaceRec_*> m_byFile;
};

}  // namespace pestrol
