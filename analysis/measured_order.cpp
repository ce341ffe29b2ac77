// The run's measured order of accuracy: the same run replayed by the engine's own step at
// h/2 over 2N steps, its error against the exact envelope of those steps, and the ratio.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/columns.h"
#include "analysis/measured_order.h"
#include "engine/chain_step.h"

namespace torvik::analysis {

namespace {

constexpr const char* kNoOrder = "Порядок не измерен: ";

}  // namespace

std::optional<std::array<double, kLevelCount>> ReplayEnvelope(const RunResult& run, double period,
                                                              std::int32_t stepCount) {
  const LoadedEquation& equation = run.equation;
  const auto levels = static_cast<std::size_t>(equation.MaxLvl) + 1;
  // The chain as the load leaves it: each memory holds what its first step is fed.
  std::vector<double> value(equation.Initial.begin(), equation.Initial.begin() + levels);
  std::vector<double> prev(levels);
  for (std::size_t i = 0; i + 1 < levels; ++i) prev[i] = value[i + 1];
  ChainState state{value, prev, run.StartSummator};
  const std::span<const double> coef(equation.Coef.data(), levels);

  std::array<double, kLevelCount> envelope{};
  const std::vector<std::int64_t> starts =
      ColumnStarts(stepCount, std::clamp(run.Width, 0, kClearedColumns));
  std::size_t column = 0;
  for (std::int64_t i = 1; i <= stepCount; ++i) {
    AdvanceChain(run.method, coef, equation.MaxLvl, period, equation.RightSide, state);
    if (!std::isfinite(state.summator)) return std::nullopt;
    while (starts[column + 1] <= i) ++column;
    const double y = value[0];
    if (std::fabs(envelope[column]) < std::fabs(y)) envelope[column] = y;
  }
  return envelope;
}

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

MeasuredOrder MeasureOrder(const RunResult& run, const RunError& error,
                           const AnalysisOptions& options) {
  MeasuredOrder result;
  const std::int64_t doubled = 2 * std::int64_t{run.StepCount};
  if (run.StepCount <= 0 || doubled > std::numeric_limits<std::int32_t>::max()) {
    result.reason = std::string(kNoOrder) + "число шагов вне 1..1073741823";
    return result;
  }
  const auto steps = static_cast<std::int32_t>(doubled);
  const double half = run.Period / 2;
  const ExactSolution exact = SolveExactly(run.equation, half, steps, run.Width, options);
  if (!exact.trusted) {
    result.reason = std::string(kNoOrder) + exact.reason;
    return result;
  }
  const auto replay = ReplayEnvelope(run, half, steps);
  if (!replay) {
    result.reason = std::string(kNoOrder) + "значения вне диапазона чисел double";
    return result;
  }
  result.errorHalfStep = EnvelopeError(*replay, exact.envelope, run.Width).absolute;
  if (error.absolute == 0 || result.errorHalfStep == 0) {
    result.reason = std::string(kNoOrder) + "ошибка счёта равна нулю";
    return result;
  }
  result.order = std::log2(error.absolute / result.errorHalfStep);
  return result;
}

}  // namespace torvik::analysis
