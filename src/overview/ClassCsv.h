#pragma once

// The class's attempts as CSV for a spreadsheet program: UTF-8 with its byte order mark
// (Excel takes a file without it for the local 8-bit code page), a semicolon between the
// fields (Excel in a Russian locale splits on the list separator, a semicolon where the
// decimal separator is a comma; Calc offers it), every text quoted, numbers whole and
// unquoted so that either locale reads them as numbers, lines ended with CR LF.

#include "overview/ClassAttempt.h"

#include <string>
#include <vector>

namespace pestrol {

// One line per attempt: pupil, start, solved, total seconds, extra instruction calls.
std::string AttemptsCsv(const std::vector<ClassAttempt>& attempts);

// One line per solved attempt and attribute: pupil, start, attribute, milliseconds (empty
// where the match ignored the attribute or its row was unusable).
std::string AttributeTimesCsv(const std::vector<ClassAttempt>& attempts);

// A text field: quoted, quotes doubled; a text a spreadsheet would take for a formula
// (a pupil named "=HYPERLINK(…)") gets a leading apostrophe.
std::string CsvText(const std::wstring& text);

}  // namespace pestrol
