#pragma once
// Every method on one run's equation, step and step count, each run by the engine itself
// on a state of its own and analysed as a run of the window is: their errors, measured
// orders and verdicts side by side. Nothing of the run compared with is touched.

#include <optional>
#include <vector>

#include "analysis/analysis.h"
#include "engine/run_result.h"

namespace torvik::analysis {

struct MethodRun {
  Method method = Method::Rectangle;
  std::optional<RunResult> result;   // when the run finished
  std::optional<FailedRun> failure;  // when it ended in a floating-point error
  // Of the finished run; of a failed one the stability alone.
  RunAnalysis analysis;
};

// One entry per method, in the table's order; none above the options' order limit. Of
// `run` only the equation, first summator, step, count, method and width are read, which
// a failed run's record gives as well. The run's own method starts from the run's first
// summator, so that it repeats the run; the rectangle rule, which keeps its summator from
// run to run, starts from 0 where it is not that method, as after the automatic reset.
std::vector<MethodRun> CompareMethods(const RunResult& run, const AnalysisOptions& options);

}  // namespace torvik::analysis
