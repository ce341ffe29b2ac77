// Column boundaries against the run's column rule step by step, ties to even included.

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "analysis/columns.h"
#include "engine/integrator.h"

namespace torvik::analysis {
namespace {

TEST(ColumnStarts, EveryStepLiesInItsColumn) {
  // The list includes fewer steps than columns, where some columns stay empty, no steps at all,
  // and width 0, where column 0 holds all 50 steps and the starts are 1 and 51.
  for (const auto& [steps, width] : {std::tuple{100000, 494},
                                     {988, 494},
                                     {100, 494},
                                     {7, 494},
                                     {1, 494},
                                     {0, 494},
                                     {123457, 600},
                                     {1000, 1},
                                     {50, 0}}) {
    SCOPED_TRACE(::testing::Message() << steps << " steps, width " << width);
    const auto starts = ColumnStarts(steps, width);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(width) + 2);
    EXPECT_EQ(starts.front(), 1);
    EXPECT_EQ(starts.back(), steps + 1);
    // Steps rise, so the column only moves forward. The loop passes over empty columns, whose
    // start equals the next one, and the closing entry steps + 1 stops it before the end of the
    // array.
    std::size_t column = 0;
    for (std::int32_t i = 1; i <= steps; ++i) {
      while (starts[column + 1] <= i) ++column;
      ASSERT_EQ(static_cast<std::int32_t>(column), ColumnIndex(i, steps, width)) << "step " << i;
    }
  }
}

}  // namespace
}  // namespace torvik::analysis
