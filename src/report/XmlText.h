#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pestrol {

// The rules of XML 1.0 text that the report's scan, its reader and its writer share.

// Far deeper than any report. The XML library writes a tree out by recursing once per
// level, so a file nested a few hundred thousand deep would run off the end of the stack
// when normalised: deeper files are refused as damaged, by the scan and the library alike.
constexpr int kMaxReportDepth = 256;

// As many worksheets as spreadsheet programs open (LibreOffice Calc's limit); a class has
// a few dozen. Every worksheet costs the scan memory, so a planted file of millions of tiny
// ones would cost a pupil's program more than the largest real report: it is refused.
constexpr std::size_t kMaxWorksheets = 10000;

// Inline: the scan calls these for every tag of a year's report.
inline bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a name that starts at `at` ends: at white space, "<", ">", "/", "=" or the text's end.
inline std::size_t XmlNameEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && !IsXmlSpace(text[at]) && text[at] != '<' && text[at] != '>' && text[at] != '/'
        && text[at] != '=')
        ++at;
    return at;
}

// Where the white space that starts at `at` ends.
inline std::size_t XmlSpaceEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsXmlSpace(text[at]))
        ++at;
    return at;
}
bool IsXmlChar(char32_t c);

// UTF-8 without overlong forms or surrogates, and no control character XML refuses.
bool IsXmlUtf8(std::string_view text);

// The character a reference names ("amp", "#x41"), or nullopt when it names none XML takes.
std::optional<std::uint32_t> XmlReference(std::string_view name);

// Whether every "&" in the text starts a reference XmlReference takes.
bool HasOnlyGoodReferences(std::string_view text);

enum class XmlPlace { Content, Attribute, CharacterData };

// Text as a parser reports it: line ends made "\n"; references resolved except in a CDATA
// section (a reference that names no character is kept as it stands); and in an attribute
// every white space character made a space.
std::string XmlUnescaped(std::string_view raw, XmlPlace place);
// The same, appended to `out`: no string of its own for each piece of a long reading.
void AppendXmlUnescaped(std::string& out, std::string_view raw, XmlPlace place);
// The same as a view: `raw` itself when there is nothing to unescape in it (most texts),
// otherwise `buffer` holding it unescaped.
std::string_view XmlUnescapedView(std::string_view raw, XmlPlace place, std::string& buffer);

// Text escaped as the XML library's serializer escapes it, in an attribute or in content.
void AppendXmlEscaped(std::string& out, std::string_view text, bool attribute);

}  // namespace pestrol
