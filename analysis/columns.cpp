/*
 * Builds the column boundary table with width + 2 entries: width 3 gives starts[0] to starts[4].
 */
#include "analysis/columns.h"

#include "engine/integrator.h"

namespace torvik::analysis {

std::vector<std::int64_t> ColumnStarts(std::int32_t stepCount, int width) {
  std::vector<std::int64_t> starts(static_cast<std::size_t>(width) + 2);
  FillColumnStarts(stepCount, width, starts);
  return starts;
}

}  // namespace torvik::analysis
