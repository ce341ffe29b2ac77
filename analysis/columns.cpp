#include "analysis/columns.h"

#include <algorithm>
#include <ranges>

#include "engine/integrator.h"

namespace torvik::analysis {

std::vector<std::int64_t> ColumnStarts(std::int32_t stepCount, int width) {
  std::vector<std::int64_t> starts(static_cast<std::size_t>(width) + 2);
  const std::int64_t n = std::max(stepCount, 0);
  const auto steps = std::views::iota(std::int64_t{1}, n + 1);
  for (int c = 0; c <= width; ++c) {
    // ColumnIndex does not fall as the step grows.
    const auto first = std::ranges::partition_point(steps, [&](std::int64_t i) {
      return ColumnIndex(static_cast<std::int32_t>(i), stepCount, width) < c;
    });
    starts[static_cast<std::size_t>(c)] = first == steps.end() ? n + 1 : *first;
  }
  starts[static_cast<std::size_t>(width) + 1] = n + 1;
  return starts;
}

}  // namespace torvik::analysis
