/*
 * Runs the parts of the analysis in sequence and gathers them in one RunAnalysis. The order limit
 * is tested first and ends the work early. Stability does not depend on the exact solution, while
 * the error figures are filled in only from a trusted one. The measured order comes last because
 * it reads the result gathered so far.
 */
#include "analysis/analysis.h"

#include "analysis/measured_order.h"

namespace torvik::analysis {

namespace {

// Above the order limit nothing is computed, and each part says so.
bool AboveOrderLimit(std::int32_t maxLvl, const AnalysisOptions& options, RunAnalysis& result) {
  // Set before the test, so a refused run still reports its order: with orderLimit 60, MaxLvl 59
  // passes and 60 is refused.
  result.order = maxLvl + 1;
  if (options.orderLimit <= 0 || result.order <= options.orderLimit) return false;
  result.exact.status = ExactStatus::OrderLimit;
  result.exact.orderLimit = options.orderLimit;
  result.stability.undecided = UndecidedReason::OrderLimit;
  result.stability.orderLimit = options.orderLimit;
  return true;
}

}  // namespace

RunAnalysis AnalyseRun(const RunResult& run, const AnalysisOptions& options) {
  RunAnalysis result;
  // Survives only the early return below; otherwise MeasureOrder's result replaces it.
  if (options.measureOrder) result.measuredOrder.status = OrderStatus::ExactUnavailable;
  if (AboveOrderLimit(run.equation.MaxLvl, options, result)) return result;
  result.stability = AnalyseStability(run.equation, run.method, run.Period, run.StepCount);
  // SolveExactly passes its blocks of exact values to this object through Visit, so LargestError
  // is read only after that call.
  ReplayComparison replay(run, run.Period, run.StepCount);
  result.exact = SolveExactly(run.equation, run.Period, run.StepCount, run.Width, options,
                              &ReplayComparison::Visit, &replay);
  if (result.exact.Trusted()) {
    result.envelopeError = EnvelopeError(run.ColumnPeak, result.exact.envelope, run.Width);
    if (const auto largest = replay.LargestError()) {
      RunError& error = result.error.emplace();
      error.absolute = *largest;
      if (result.exact.largest > 0) error.relative = *largest / result.exact.largest;
      result.errorStatus = ErrorStatus::Measured;
    } else {
      result.errorStatus = ErrorStatus::ReplayOutOfDoubleRange;
    }
  }
  if (options.measureOrder) result.measuredOrder = MeasureOrder(run, result, options);
  return result;
}

RunAnalysis AnalyseFailedRun(const FailedRun& run, const AnalysisOptions& options) {
  RunAnalysis result;
  result.errorStatus = ErrorStatus::RunFailed;
  result.measuredOrder.status = OrderStatus::RunFailed;
  if (AboveOrderLimit(run.equation.MaxLvl, options, result)) return result;
  result.stability = AnalyseStability(run.equation, run.method, run.Period, run.StepCount);
  // Width 0 folds every evaluated step into envelope[0], and without a visitor nothing is
  // replayed.
  result.exact =
      SolveExactly(run.equation, run.Period, run.StepCount, 0, options, nullptr, nullptr, false);
  return result;
}

}  // namespace torvik::analysis
