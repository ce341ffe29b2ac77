#pragma once
// The run's column rule as boundaries: the analysis walks steps in order and needs only
// where each column begins, not a rounding per step.

#include <cstdint>
#include <vector>

namespace torvik::analysis {

// The run's own boundaries (FillColumnStarts), width >= 0: starts[c] is the first step
// (1..stepCount) whose column is c or more, for c in 0..width; starts[width + 1] is
// stepCount + 1.
std::vector<std::int64_t> ColumnStarts(std::int32_t stepCount, int width);

}  // namespace torvik::analysis
