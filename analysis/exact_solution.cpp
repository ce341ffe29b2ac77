// The exact solution at the run's steps: z_{k+s} = exp(A s h) z_k on the augmented state,
// in double for every evaluated step and, at a few hundred checkpoints, in extended
// precision from its own exponential, so that the double result can be checked.

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/columns.h"
#include "analysis/companion.h"
#include "analysis/interval_map.h"

namespace torvik::analysis {

namespace {

constexpr std::int64_t kCheckpoints = 256;

// y' from y and the scaled state's next entry, or for a first-order equation from the
// summator, which is formed in extended precision either way.
template <class T>
T Derivative(const LoadedEquation& equation, int k, T y, T scaledDy) {
  if (equation.MaxLvl > 0) return std::ldexp(scaledDy, k);
  return static_cast<T>(static_cast<long double>(equation.Coef[0]) * y + equation.RightSide);
}

// Evenly spaced steps: every step up to the limit, else a stride that leaves at least
// kSamplesPerColumn steps in the last column, which is half as wide as the others.
std::int64_t SampleStride(std::int64_t n, int width, std::int64_t everyStepLimit) {
  if (n <= everyStepLimit) return 1;
  const std::int64_t perFullColumn = 2 * (kSamplesPerColumn + 1);
  return std::max<std::int64_t>(1, n / (perFullColumn * std::max(width, 1)));
}

// The solution is linear in the initial values and the right side together: scaled by a
// power of two (exactly) so that the larger of them is about 1, a right side of 1E300 or an
// initial value of 1E-320 keeps its exponential and its checks in range. Returns the
// power.
int Normalise(LoadedEquation& equation, int k) {
  double largest = std::fabs(equation.RightSide);
  for (int i = 0; i <= equation.MaxLvl; ++i)
    largest = std::max(
        largest, std::ldexp(std::fabs(equation.Initial[static_cast<std::size_t>(i)]), -k * i));
  if (largest == 0 || !std::isfinite(largest)) return 0;
  const int power = -std::ilogb(largest);
  for (int i = 0; i <= equation.MaxLvl; ++i) {
    double& value = equation.Initial[static_cast<std::size_t>(i)];
    value = std::ldexp(value, power);
  }
  equation.RightSide = std::ldexp(equation.RightSide, power);
  return power;
}

}  // namespace

ExactSolution SolveExactly(const LoadedEquation& loaded, double period, std::int32_t stepCount,
                           int width, const AnalysisOptions& options, StepVisitor visit,
                           void* context, bool withPhase) {
  ExactSolution result;
  if (const auto problem = EquationProblem(loaded, period)) {
    result.status = *problem;
    return result;
  }
  if (stepCount <= 0) {
    result.status = ExactStatus::NoSteps;
    return result;
  }
  width = std::clamp(width, 0, kClearedColumns);
  const std::int64_t n = stepCount;
  const std::int64_t stride = SampleStride(n, width, options.everyStepLimit);
  result.stride = stride;
  result.sampled = stride > 1;

  const int k = ScaleExponent(loaded);
  LoadedEquation equation = loaded;
  const int power = Normalise(equation, k);
  // Back to the equation's own size; where that leaves the double range, the check of
  // finiteness below refuses the solution.
  const auto unscaled = [power](double v) { return power == 0 ? v : std::ldexp(v, -power); };
  const std::int64_t phaseStride = PhaseStride(n);
  const Eigen::Index block = BlockLength(equation.MaxLvl + 1);
  // Checkpoints are evaluated steps, and phase points too where the steps allow it.
  const std::int64_t phasePoints = n / phaseStride;
  const std::int64_t checkStride =
      stride == 1 ? phaseStride * std::max<std::int64_t>(1, phasePoints / kCheckpoints)
                  : stride * std::max<std::int64_t>(1, n / stride / kCheckpoints);
  const bool phaseChecked = checkStride % phaseStride == 0;
  std::vector<double> checkedY;
  std::vector<PhasePoint> checkedPhase;
  checkedY.reserve(static_cast<std::size_t>(n / checkStride));
  bool finite = true;

  std::vector<double> z = InitialState<double>(equation, k);
  double largest = std::fabs(z[0]);
  {
    BlockEvaluator evaluator(equation, k, static_cast<long double>(period) * stride, block, 1);
    const std::vector<std::int64_t> starts = ColumnStarts(stepCount, width);
    std::size_t column = 0;
    std::int64_t untilCheck = checkStride / stride;
    std::int64_t i = stride;
    std::vector<double> visited;
    while (i <= n) {
      const std::vector<double>& values = evaluator.Next(z);
      if (visit) {
        // The state itself may run past the last step; only the steps' values count.
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(values.size()), (n - i) / stride + 1));
        if (power == 0) {
          visit(context, i, stride, values.data(), count);
        } else {
          visited.resize(count);
          std::transform(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count),
                         visited.begin(), unscaled);
          visit(context, i, stride, visited.data(), count);
        }
      }
      for (const double y : values) {
        finite = finite && std::isfinite(y);
        while (starts[column + 1] <= i) ++column;
        double& peak = result.envelope[column];
        if (std::fabs(peak) < std::fabs(y)) peak = y;
        if (--untilCheck == 0) {
          checkedY.push_back(y);
          untilCheck = checkStride / stride;
        }
        i += stride;
        if (i > n) break;
      }
    }
    for (const double peak : result.envelope) largest = std::max(largest, std::fabs(peak));
  }

  // The phase trajectory at the run's phase steps: y and y' of each point by a dot product.
  if (withPhase) {
    const bool firstOrder = equation.MaxLvl == 0;
    std::vector<double> w = InitialState<double>(equation, k);
    result.phase.reserve(static_cast<std::size_t>(phasePoints + 1));
    result.phase.push_back({0, w[0], Derivative(equation, k, w[0], firstOrder ? 0 : w[1])});
    {
      const Eigen::Index outputs = firstOrder ? 1 : 2;
      BlockEvaluator evaluator(equation, k, static_cast<long double>(period) * phaseStride, block,
                               outputs);
      std::int64_t step = phaseStride;
      while (step <= n) {
        const std::vector<double>& values = evaluator.Next(w);
        for (std::size_t p = 0; p < values.size() && step <= n;
             p += static_cast<std::size_t>(outputs)) {
          const PhasePoint point{
              step, values[p], Derivative(equation, k, values[p], firstOrder ? 0 : values[p + 1])};
          finite = finite && std::isfinite(point.y) && std::isfinite(point.dy);
          result.phase.push_back(point);
          if (phaseChecked && step % checkStride == 0) checkedPhase.push_back(point);
          step += phaseStride;
        }
      }
    }
  }

  // The same checkpoints in extended precision from an exponential of their own.
  double worst = 0;
  double scale = largest;
  double worstDy = 0;
  double scaleDy = 0;
  for (const PhasePoint& point : result.phase) scaleDy = std::max(scaleDy, std::fabs(point.dy));
  finite = finite && std::isfinite(largest);
  if (!checkedY.empty()) {
    IntervalMap<long double> map(equation, k, static_cast<long double>(period) * checkStride);
    std::vector<long double> x = InitialState<long double>(equation, k);
    for (std::size_t c = 0; c < checkedY.size(); ++c) {
      map.Apply(x);
      const auto y = static_cast<double>(x[0]);
      finite = finite && std::isfinite(y);
      worst = std::max(worst, std::fabs(checkedY[c] - y));
      scale = std::max(scale, std::fabs(y));
      if (c < checkedPhase.size()) {
        const auto dy = static_cast<double>(Derivative(equation, k, x[0], x.size() > 1 ? x[1] : 0));
        worst = std::max(worst, std::fabs(checkedPhase[c].y - y));
        worstDy = std::max(worstDy, std::fabs(checkedPhase[c].dy - dy));
        scaleDy = std::max(scaleDy, std::fabs(dy));
      }
    }
  }

  result.discrepancy = std::max(scale > 0 ? worst / scale : 0, scaleDy > 0 ? worstDy / scaleDy : 0);
  // Every figure handed on at the equation's own size, each of them finite.
  result.largest = unscaled(largest);
  finite = finite && std::isfinite(result.largest);
  for (double& peak : result.envelope) peak = unscaled(peak);
  for (PhasePoint& point : result.phase) {
    point.y = unscaled(point.y);
    point.dy = unscaled(point.dy);
    finite = finite && std::isfinite(point.y) && std::isfinite(point.dy);
  }
  if (!finite) {
    result.status = ExactStatus::OutOfDoubleRange;
  } else if (!(result.discrepancy <= kTrustTolerance)) {
    result.status = ExactStatus::Disagreement;
  } else {
    result.status = ExactStatus::Trusted;
    return result;
  }
  // Values that cannot be trusted are not handed on.
  result.envelope.fill(0);
  result.phase.clear();
  return result;
}

}  // namespace torvik::analysis
