#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pestrol {

// Text bound for the report document: every character is kept, except that a double quote
// becomes an apostrophe and a character XML 1.0 cannot hold (most control characters,
// surrogates, U+FFFE, U+FFFF, values beyond U+10FFFF) becomes U+FFFD, so that a saved
// report always reads back.
std::wstring ReportText(std::wstring_view text);

// A report path as the file system takes it: UTF-8, a double quote turned into an
// apostrophe as in the document's texts.
std::string ReportPath(std::wstring_view path);

// The name a worksheet carries for the pupil's name. Spreadsheet programs refuse the
// characters : \ / ? * [ ], an apostrophe at either end, control characters and names of
// more than 31 UTF-16 units as sheet names. A name free of them is kept as typed. Any other
// name has each refused character replaced by "_", is cut to 24 units (an apostrophe left at
// either end becomes "_" too) and gets "~" and six hexadecimal digits of a hash of the typed
// name, so that two different typed names still name two different worksheets and the same
// typed name always finds its own.
std::wstring SheetName(std::wstring_view pupilName);

// The worksheet (UTF-8) that a typed name goes to in a workbook with these worksheets.
// Spreadsheet programs take names that differ only in letter case for one: when such a
// worksheet is there and the name's own is not, the name gets the "~" form above.
std::string SheetNameAmong(std::wstring_view pupilName, const std::vector<std::string>& sheets);

// A typed name without the spaces at either end; only spaces make an empty name.
std::wstring TrimmedName(std::wstring_view typed);

}  // namespace pestrol
