#include "analysis/analysis.h"

#include <string>

#include "analysis/measured_order.h"
#include "analysis/reasons.h"

namespace torvik::analysis {

RunAnalysis AnalyseRun(const RunResult& run, const AnalysisOptions& options) {
  RunAnalysis result;
  result.order = run.equation.MaxLvl + 1;
  if (options.orderLimit > 0 && result.order > options.orderLimit) {
    const std::string why = "порядок уравнения выше " + std::to_string(options.orderLimit);
    result.exact.reason = kExactUnavailable + why;
    result.stability.verdictText = kStabilityUnknown + why;
    if (options.measureOrder) result.measuredOrder.emplace().reason = kOrderNotMeasured + why;
    return result;
  }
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
