#pragma once

#include <cstddef>
#include <vector>

namespace pestrol {

// The middle and the spread of some values: quartiles as spreadsheets compute them
// (QUARTILE.INC in Calc and Excel: linear between neighbouring ranks), so a teacher can
// check any figure of the overview against the report.
struct Spread {
    std::size_t count = 0;
    double q1 = 0;
    double median = 0;
    double q3 = 0;
};

Spread SpreadOf(std::vector<double> values);

}  // namespace pestrol
