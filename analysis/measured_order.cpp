// The run's measured order of accuracy: the run replayed by the engine's own step at h and
// at h/2 over 2N steps, each beside the exact solution at the same steps. The order comes
// from the largest error over the steps, not from the envelopes: where y changes sign
// inside a column, the signed peak may come from either end, and that choice does not
// shrink with the step.

#include "analysis/measured_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "analysis/interval_map.h"
#include "analysis/reasons.h"

namespace torvik::analysis {

RunReplay::RunReplay(const RunResult& run)
    : run_(run),
      levels_(static_cast<std::size_t>(run.equation.MaxLvl) + 1),
      value_(run.equation.Initial.begin(), run.equation.Initial.begin() + levels_),
      prev_(levels_),
      state_{value_, prev_, run.StartSummator} {
  // Each memory holds what its integrator is fed at the first step.
  for (std::size_t i = 0; i + 1 < levels_; ++i) prev_[i] = value_[i + 1];
}

bool RunReplay::Step(double period) {
  const LoadedEquation& equation = run_.equation;
  AdvanceChain(run_.method, std::span<const double>(equation.Coef.data(), levels_), equation.MaxLvl,
               period, equation.RightSide, state_);
  return std::isfinite(state_.summator);
}

namespace {

// Largest |y_run - y_exact| over the steps of the run replayed at `period`.
std::optional<double> LargestStepError(const RunResult& run, double period, std::int32_t steps) {
  RunReplay replay(run);
  const int k = ScaleExponent(run.equation);
  BlockEvaluator exact(run.equation, k, period, BlockLength(run.equation.MaxLvl + 1), 1);
  std::vector<double> z = InitialState<double>(run.equation, k);
  double worst = 0;
  std::int32_t i = 1;
  while (i <= steps) {
    for (const double y : exact.Next(z)) {
      if (!replay.Step(period) || !std::isfinite(y)) return std::nullopt;
      worst = std::max(worst, std::fabs(replay.Y() - y));
      if (++i > steps) break;
    }
  }
  return worst;
}

}  // namespace

RunError EnvelopeError(const std::array<double, kLevelCount>& run,
                       const std::array<double, kLevelCount>& exact, int width) {
  RunError error;
  double largest = 0;
  width = std::clamp(width, 0, kClearedColumns);
  for (int c = 1; c <= width; ++c) {
    const auto k = static_cast<std::size_t>(c);
    error.absolute = std::max(error.absolute, std::fabs(run[k] - exact[k]));
    largest = std::max(largest, std::fabs(exact[k]));
  }
  error.relative = largest > 0           ? error.absolute / largest
                   : error.absolute == 0 ? 0
                                         : std::numeric_limits<double>::infinity();
  return error;
}

MeasuredOrder MeasureOrder(const RunResult& run, const AnalysisOptions& options) {
  MeasuredOrder result;
  const std::int64_t doubled = 2 * std::int64_t{run.StepCount};
  if (run.StepCount <= 0 || doubled > std::numeric_limits<std::int32_t>::max()) {
    result.reason = std::string(kOrderNotMeasured) + "число шагов вне 1..1073741823";
    return result;
  }
  const auto steps = static_cast<std::int32_t>(doubled);
  const double half = run.Period / 2;
  const ExactSolution exact = SolveExactly(run.equation, half, steps, run.Width, options);
  if (!exact.trusted) {
    result.reason = std::string(kOrderNotMeasured) + exact.reason;
    return result;
  }
  const auto error = LargestStepError(run, run.Period, run.StepCount);
  const auto errorHalf = LargestStepError(run, half, steps);
  if (!error || !errorHalf) {
    result.reason = std::string(kOrderNotMeasured) + kOutOfDoubleRange;
    return result;
  }
  result.errorStep = *error;
  result.errorHalfStep = *errorHalf;
  if (*error == 0 || *errorHalf == 0) {
    result.reason = std::string(kOrderNotMeasured) + "ошибка счёта равна нулю";
    return result;
  }
  result.order = std::log2(*error / *errorHalf);
  return result;
}

}  // namespace torvik::analysis
