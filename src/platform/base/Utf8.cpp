/*
 * Converts between wide strings and UTF-8 one code point at a time, replacing anything that is not
 * a Unicode scalar value with U+FFFD in both directions.
 */
#include "platform/base/Utf8.h"

#include <cstdint>

namespace pestrol {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c)
{
    // Excludes the surrogate range D800 to DFFF and anything above 10FFFF.
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

}  // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        // Each wchar_t is taken alone, so where it is 16 bits a surrogate half becomes U+FFFD.
        char32_t c = static_cast<char32_t>(static_cast<std::uint32_t>(w));
        if (!IsScalar(c))
            c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view bytes)
{
    // Never more characters than bytes: written in place, then cut to their number.
    std::wstring out(bytes.size(), L'\0');
    wchar_t* next = out.data();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            *next++ = static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 (always overlong) and stray continuation bytes 80 to BF get length
        // 0.
        int length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
        // The chain above gives F5 to FF length 3, so they are cut back to 0 here.
        if (lead >= 0xF5)
            length = 0;
        char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= bytes.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto more = static_cast<unsigned char>(bytes[i + k]);
            valid = (more & 0xC0) == 0x80;
            c = (c << 6) | (more & 0x3F);
        }
        // Overlong forms fail here: E0 80 80 decodes to 0, under 0x800.
        const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (!valid || c < minimum || !IsScalar(c)) {
            *next++ = static_cast<wchar_t>(kReplacement);
            // Only the lead byte is skipped, so the next bytes are read again as leads: C3 41
            // gives U+FFFD then A.
            ++i;
            continue;
        }
        *next++ = static_cast<wchar_t>(c);
        i += length;
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return out;
}

}  // namespace pestrol
