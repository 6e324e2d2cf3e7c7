#pragma once

#include <string>

namespace pestrol {

// One row for a worksheet: a label, a value and the value's type.
struct ReportRow {
    std::wstring label, value, type;
    bool operator==(const ReportRow&) const = default;
};

}  // namespace pestrol
