#include "analysis/columns.h"

#include <algorithm>
#include <ranges>

#include "engine/integrator.h"

namespace torvik::analysis {

std::vector<std::int64_t> ColumnStarts(std::int32_t stepCount, int width) {
  std::vector<std::int64_t> starts(static_cast<std::size_t>(width) + 2);
  const std::int64_t n = std::max(stepCount, 0);
  // ColumnIndex does not fall as the step grows, so each start is a partition point.
  const auto firstOf = [&](int c, std::int64_t from, std::int64_t to) {
    const auto steps = std::views::iota(from, to);
    const auto first = std::ranges::partition_point(steps, [&](std::int64_t i) {
      return ColumnIndex(static_cast<std::int32_t>(i), stepCount, width) < c;
    });
    return first == steps.end() ? to : *first;
  };
  const auto columnOf = [&](std::int64_t i) {
    return ColumnIndex(static_cast<std::int32_t>(i), stepCount, width);
  };
  for (int c = 0; c <= width; ++c) {
    // Column c starts where step / n * width reaches c - 1/2, give or take a step for the
    // rounding; ColumnIndex is slow, so it is asked only near there, and everywhere if
    // the guess is wrong.
    const std::int64_t guess = width > 0 ? ((2 * std::int64_t{c} - 1) * n) / (2 * width) : 0;
    const std::int64_t from = std::clamp<std::int64_t>(guess - 2, 1, n + 1);
    const std::int64_t to = std::clamp<std::int64_t>(guess + 3, 1, n + 1);
    std::int64_t start = firstOf(c, from, to);
    const bool bracketed =
        (start == 1 || columnOf(start - 1) < c) && (start > n || columnOf(start) >= c);
    if (!bracketed) start = firstOf(c, 1, n + 1);
    starts[static_cast<std::size_t>(c)] = start;
  }
  starts[static_cast<std::size_t>(width) + 1] = n + 1;
  return starts;
}

}  // namespace torvik::analysis
