/*
 * Makes pupil-supplied text fit the report document, the file path and worksheet names. Single
 * characters are judged by ReportCharacter and RefusedInSheetName. Lengths are counted in UTF-16
 * units, since that is how sheet names are measured. A name that breaks the sheet rules becomes a
 * cut prefix plus a hash of the typed name. SheetNameAmong adds a case-insensitive check against
 * the worksheets already present.
 */
#include "report/ReportText.h"

#include "platform/base/Utf8.h"
#include "report/XmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <locale.h>

namespace pestrol {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr std::size_t kSheetNameLimit = 31;
constexpr std::size_t kHashedPrefixLimit = 24;

wchar_t ReportCharacter(wchar_t w)
{
    if (w == L'"')
        return L'\'';
    // The cast through uint32 turns a negative wchar_t into a value above U+10FFFF instead of a
    // small code point.
    return IsXmlChar(static_cast<char32_t>(static_cast<std::uint32_t>(w))) ? w : kReplacement;
}

bool RefusedInSheetName(wchar_t w)
{
    // Should wchar_t be negative, it compares below 0x20 and is refused.
    return w < 0x20 || !IsXmlChar(static_cast<char32_t>(static_cast<std::uint32_t>(w)))
        || std::wstring_view(L":\\/?*[]").find(w) != std::wstring_view::npos;
}

std::size_t Utf16Units(wchar_t w)
{
    // A character above U+FFFF needs a surrogate pair in UTF-16, so it counts as two units toward
    // the limits.
    return static_cast<std::uint32_t>(w) >= 0x10000 ? 2 : 1;
}

std::size_t Utf16Length(std::wstring_view text)
{
    std::size_t units = 0;
    for (wchar_t w : text)
        units += Utf16Units(w);
    return units;
}

bool IsValidSheetName(std::wstring_view name)
{
    if (name.empty() || name.front() == L'\'' || name.back() == L'\''
        || Utf16Length(name) > kSheetNameLimit)
        return false;
    for (wchar_t w : name) {
        if (RefusedInSheetName(w))
            return false;
    }
    return true;
}

// FNV-1a over the UTF-8 bytes: stable across runs, machines and builds.
std::uint32_t NameHash(std::wstring_view name)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : ToUtf8(name)) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

std::wstring HashedSheetName(std::wstring_view name, std::wstring_view typed)
{
    std::wstring prefix;
    std::size_t units = 0;
    for (wchar_t w : name) {
        // A character that would cross 24 units is left out whole rather than split, so the prefix
        // can end at 23 units.
        if (units + Utf16Units(w) > kHashedPrefixLimit)
            break;
        prefix.push_back(RefusedInSheetName(w) ? L'_' : w);
        units += Utf16Units(w);
    }
    // The ends are checked after cutting, because the cut can leave an apostrophe at the new end.
    if (!prefix.empty() && prefix.front() == L'\'')
        prefix.front() = L'_';
    if (!prefix.empty() && prefix.back() == L'\'')
        prefix.back() = L'_';
    wchar_t suffix[8];
    // The 24-bit mask keeps the hash to exactly six digits, so "~", the digits and the terminator
    // fill the 8-character buffer. At most 24 + 7 gives 31 units, the sheet-name limit.
    std::swprintf(suffix, 8, L"~%06X", NameHash(typed) & 0xFFFFFFu);
    return prefix + suffix;
}

std::wstring Apostrophes(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& w : out) {
        if (w == L'"')
            w = L'\'';
    }
    return out;
}

// Simple Unicode lower case, whatever the program's locale.
std::wstring Folded(std::wstring_view text)
{
    // The locale is made once; if C.UTF-8 cannot be had, towlower in the program's locale is used
    // instead.
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::wstring out(text);
    for (wchar_t& w : out)
        w = unicode != nullptr ? static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(w), unicode))
                               : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(w)));
    return out;
}

}  // namespace

std::wstring ReportText(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& w : out)
        w = ReportCharacter(w);
    return out;
}

std::string ReportPath(std::wstring_view path)
{
    return ToUtf8(Apostrophes(path));
}

std::wstring SheetName(std::wstring_view pupilName)
{
    const std::wstring text = Apostrophes(pupilName);
    // The hash is taken over the name as typed, before double quotes were turned into apostrophes.
    return IsValidSheetName(text) ? text : HashedSheetName(text, pupilName);
}

}  // namespace pestrol

namespace pestrol {

std::string SheetNameAmong(std::wstring_view pupilName, const std::vector<std::string>& sheets)
{
    const std::wstring own = SheetName(pupilName);
    const std::string ownText = ToUtf8(own);
    // An exact match wins first, so a worksheet already made for this name is found again.
    if (std::find(sheets.begin(), sheets.end(), ownText) != sheets.end())
        return ownText;
    const std::wstring folded = Folded(own);
    const bool taken = std::any_of(sheets.begin(), sheets.end(),
        [&](const std::string& sheet) { return Folded(FromUtf8(sheet)) == folded; });
    const std::wstring text = Apostrophes(pupilName);
    // For example, "Ivanov" among ["ivanov"] has no exact match but a case-only one, so it gets
    // "Ivanov~" and six hex digits.
    return taken ? ToUtf8(HashedSheetName(text, pupilName)) : ownText;
}

std::wstring TrimmedName(std::wstring_view typed)
{
    // Only the space character is trimmed: "  Ann  " gives first 2 and last 4, so the three
    // characters "Ann".
    const auto first = typed.find_first_not_of(L' ');
    if (first == std::wstring_view::npos)
        return {};
    return std::wstring(typed.substr(first, typed.find_last_not_of(L' ') - first + 1));
}

}  // namespace pestrol
