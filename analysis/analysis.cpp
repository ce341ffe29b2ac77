#include "analysis/analysis.h"

#include "analysis/measured_order.h"

namespace torvik::analysis {

RunAnalysis AnalyseRun(const RunResult& run, const AnalysisOptions& options) {
  RunAnalysis result;
  result.order = run.equation.MaxLvl + 1;
  result.exact = SolveExactly(run.equation, run.Period, run.StepCount, run.Width, options);
  if (result.exact.trusted) {
    result.error = EnvelopeError(run.ColumnPeak, result.exact.envelope, run.Width);
    if (options.measureOrder) result.measuredOrder = MeasureOrder(run, options);
  } else if (options.measureOrder) {
    result.measuredOrder.emplace().reason = result.exact.reason;
  }
  result.stability =
      AnalyseStability(run.equation, run.method, run.Period, options.decimalSeparator);
  return result;
}

}  // namespace torvik::analysis
