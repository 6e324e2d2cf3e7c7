#pragma once

// The teacher's class overview without a display: the pages as a PDF and the attempts as
// CSV, from the reports named on the command line or the shared one.

#include "app/CommandLine.h"
#include "overview/ClassFigures.h"

#include <ostream>
#include <string>
#include <vector>

namespace pestrol {

inline constexpr wchar_t kExerciseTitle[] = L"00517 Тренажер «Пестроль»";
inline constexpr wchar_t kOverviewTitle[] = L"Итоги класса — 00517 Тренажер «Пестроль»";

// Whether every report named on the command line is there; names the first missing on `err`.
bool AllReportsExist(const std::vector<std::string>& reports, std::ostream& err);

// The reports given, or the shared report (and the user's own when there is one).
std::vector<std::string> OverviewReports(const CommandLine& line);

// The period and pupil asked for.
OverviewFilter FilterOf(const CommandLine& line);

// The day the lesson page shows: today when the period reaches it and it has attempts,
// otherwise the last day of the period with attempts, otherwise today.
CivilDate LessonDay(const std::vector<ClassAttempt>& attempts, const OverviewFilter& filter,
    const CivilDate& today);

// Writes the PDF and, when asked, the CSV files; the exit code, with the reason on `err`.
int WriteSummary(const CommandLine& line, std::ostream& err);

}  // namespace pestrol
