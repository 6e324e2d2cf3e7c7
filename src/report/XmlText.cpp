/*
 * Checks, unescapes and escapes XML 1.0 text for the report's scan, reader and writer. IsXmlUtf8
 * checks the encoding and the characters in one pass, with fast paths for words of printable ASCII
 * and for two-byte sequences. XmlReference resolves one reference, and the reference check and the
 * unescaping build on it. Unescaping copies runs between the few characters that change in the
 * given place, and the view form skips the copy when none occur.
 */
#include "report/XmlText.h"

#include "platform/base/Utf8.h"

#include <algorithm>
#include <cstring>

namespace pestrol {

namespace {

// Whether eight bytes are all printable ASCII (0x20 … 0x7F): most of a report's text, taken
// a word at a time.
bool PrintableAscii(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // A byte below 0x20 borrows from its high bit when 0x20 is taken from it.
    return ((word | (word - 0x2020202020202020ull)) & kHigh) == 0;
}

}  // namespace

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsXmlUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Whole words of printable ASCII are skipped first; a word holding any other byte falls
        // through to the byte-by-byte checks below.
        if (end - p >= 8 && PrintableAscii(p)) {
            p += 8;
            continue;
        }
        const unsigned c = *p;
        // Two bytes from 0xC2 on are neither overlong nor a surrogate, and XML takes them all:
        // Cyrillic text, nearly all of a report beside its ASCII markup.
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            p += 2;
            continue;
        }
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }
        // The count of continuation bytes the lead byte announces: 1 for C2–DF, 2 for E0–EF, 3 for
        // F0–F4; continuation bytes, the overlong leads C0 and C1, and F5 upward get -1 and are
        // refused.
        const int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? (c <= 0xEF ? 2 : -1) : c >= 0xC2 ? 1 : -1;
        if (extra < 0 || end - p <= extra)
            return false;
        // The lead keeps 5, 4 or 3 payload bits; for E2 82 AC the code grows 0x2, 0x82, 0x20AC,
        // which passes the checks below.
        std::uint32_t code = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, surrogates and values past U+10FFFF;
        // two-byte overlongs never get here, since leads start at C2.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000)))
            || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

std::optional<std::uint32_t> XmlReference(std::string_view name)
{
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' } };
    for (const auto& [entity, c] : kNamed) {
        if (name == entity)
            return static_cast<std::uint32_t>(c);
    }
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the value within 32 bits: eight hex digits fill them exactly, and
    // eight decimal digits stay below 100,000,000.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = c >= '0' && c <= '9' ? c - '0'
            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    return IsXmlChar(value) ? std::optional(value) : std::nullopt;
}

bool HasOnlyGoodReferences(std::string_view text)
{
    for (auto amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
        // A reference runs to the next semicolon; an "&" with none after it, or whose text up to
        // it names no character, fails the whole text.
        const auto semi = text.find(';', amp);
        if (semi == std::string_view::npos || !XmlReference(text.substr(amp + 1, semi - amp - 1)))
            return false;
    }
    return true;
}

std::string XmlUnescaped(std::string_view raw, XmlPlace place)
{
    std::string out;
    AppendXmlUnescaped(out, raw, place);
    return out;
}

namespace {

// The characters that unescaping changes; most text has none of them.
std::string_view Special(XmlPlace place)
{
    return place == XmlPlace::Attribute ? "&\r\t\n" : place == XmlPlace::Content ? "&\r" : "\r";
}

}  // namespace

std::string_view XmlUnescapedView(std::string_view raw, XmlPlace place, std::string& buffer)
{
    // With nothing special in raw, raw itself is returned, so the view points into raw or into
    // buffer and holds only while that storage is unchanged.
    if (raw.find_first_of(Special(place)) == std::string_view::npos)
        return raw;
    buffer.clear();
    AppendXmlUnescaped(buffer, raw, place);
    return buffer;
}

void AppendXmlUnescaped(std::string& out, std::string_view raw, XmlPlace place)
{
    const bool attribute = place == XmlPlace::Attribute;
    // Copied in runs between the characters that change.
    const std::string_view special = Special(place);
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const std::size_t next = std::min(raw.find_first_of(special, k), raw.size());
        out.append(raw.substr(k, next - k));
        if (next == raw.size())
            return;
        k = next;
        const char c = raw[k];
        // Only "&" looks for a reference; an "&" with no valid one falls to the last branch and is
        // copied as it stands, its text following in the next run, and that branch also turns an
        // attribute's tab or line feed into a space.
        const auto semi = c == '&' ? raw.find(';', k) : std::string_view::npos;
        const auto code = semi != std::string_view::npos ? XmlReference(raw.substr(k + 1, semi - k - 1))
                                                         : std::nullopt;
        if (code) {
            out += ToUtf8(std::wstring(1, static_cast<wchar_t>(*code)));
            k = semi;
        } else if (c == '\r') {
            if (k + 1 < raw.size() && raw[k + 1] == '\n')
                ++k;
            out += attribute ? ' ' : '\n';
        } else {
            out += attribute && IsXmlSpace(c) ? ' ' : c;
        }
    }
}

void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        // A carriage return is always written as a reference, so reading it back gives "\r" rather
        // than "\n"; in an attribute, tab and line feed survive white space normalisation the same
        // way.
        case '\r': out += "&#xD;"; break;
        case '\n':
            out += attribute ? "&#xA;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#x9;" : "\t";
            break;
        default: out += c;
        }
    }
}

}  // namespace pestrol
