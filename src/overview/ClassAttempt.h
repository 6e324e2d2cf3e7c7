#pragma once

// The class's attempts as the overview counts them, read from worksheets and pending rows,
// with everything that was skipped or looks wrong beside them.

#include "overview/StartTime.h"
#include "report/AttributeLabels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pestrol {

// The exercise writes -1 for an attribute the match does not compare (hair length without
// hair, tie colour without a tie): a value, but no time.
constexpr std::int64_t kNotCompared = -1;

struct ClassAttempt {
    std::wstring pupil;
    std::optional<StartTime> start;
    // Milliseconds per attribute in attribute order: a time, kNotCompared, or nullopt where
    // the row is missing or its value could not be used.
    std::array<std::optional<std::int64_t>, kAttributeCount> attributeMs;
    std::optional<std::int64_t> instructionCalls;
    std::optional<std::int64_t> totalSeconds;
    bool solved = false;  // it has an attribute block: the figure matched the target
    bool finished = false;  // closed by the count, the total and the empty row
    bool live = false;  // a run still writing it: pending rows and no total yet
};

// Something that was skipped or looks wrong, and where.
struct DataProblem {
    std::wstring where;  // the file, the worksheet, the row
    std::wstring what;
};

struct ClassData {
    // Per pupil in the order of their rows; pupils in the order they were met.
    std::vector<ClassAttempt> attempts;
    std::vector<DataProblem> problems;
};

}  // namespace pestrol
