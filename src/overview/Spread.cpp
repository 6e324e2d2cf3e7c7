/*
 * Sorts the values and reads their three quartiles by linear interpolation between neighbouring
 * ranks; empty input gives count zero and zero quartiles.
 */
#include "overview/Spread.h"

#include <algorithm>

namespace pestrol {
namespace {

// The value at fraction p of the sorted values' ranks.
double Quantile(const std::vector<double>& sorted, double p)
{
    // With 5 values and p = 0.25 the rank is 1, giving sorted[1]. With 4 values it is 0.75, giving
    // sorted[0] + 0.75 × (sorted[1] − sorted[0]).
    const double rank = p * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(rank);
    // Catches a rank on the last index, for p = 1 or a single value.
    if (below + 1 >= sorted.size())
        return sorted.back();
    return sorted[below] + (rank - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

}  // namespace

Spread SpreadOf(std::vector<double> values)
{
    Spread spread;
    spread.count = values.size();
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    spread.q1 = Quantile(values, 0.25);
    spread.median = Quantile(values, 0.5);
    spread.q3 = Quantile(values, 0.75);
    return spread;
}

}  // namespace pestrol
