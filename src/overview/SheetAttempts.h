#pragma once

// A worksheet's attempts turned into the class's attempts: the rows found by their labels,
// the numbers read however a hand or another spreadsheet program left them, and every row
// that could not be used, or an attempt cut short, noted as a data problem.

#include "overview/ClassAttempt.h"
#include "report/WorkbookReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pestrol {

// Times beyond these are no real work on the exercise: a clock that jumped, a hand edit.
constexpr std::int64_t kAbsurdAttributeMs = 4LL * 3600 * 1000;
constexpr std::int64_t kAbsurdTotalSeconds = 24LL * 3600;
// Start times before this year or after tomorrow come from a wrong clock.
constexpr int kEarliestYear = 2000;

// A whole number as a report may hold it: "1500", "-1", " 1 500 ", "1500,0", "1500.4"
// (rounded); nullopt for anything else.
std::optional<std::int64_t> ReadReportNumber(std::wstring_view text);

// The attempts of one worksheet, appended to `data`; `source` names the file in problems.
// `today` bounds believable start times. With `live`, a run still writes to the worksheet:
// its last attempt, when unfinished, is under way rather than cut short.
void AddSheetAttempts(const std::wstring& source, const WorkbookSheet& sheet,
    const CivilDate& today, bool live, ClassData& data);

}  // namespace pestrol
