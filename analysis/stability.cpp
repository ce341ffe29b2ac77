// The step's stability. The engine's one step is linear in its carried state when the right
// side is 0, so applying AdvanceChain to each unit state gives the columns of M(h): the
// analysis follows the engine's rules, first-step memory and summator included.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/companion.h"
#include "analysis/eigenvalues.h"
#include "engine/chain_step.h"

namespace torvik::analysis {

namespace {

constexpr int kBracketHalvings = 60;
constexpr double kBisectionWidth = 1e-5;  // relative, well inside 3 significant digits
// Steps of the powers' check of the spectral radius.
constexpr std::int64_t kPowerIterations = 4096;

// The carried state as one vector, as the method's table entry lays it out:
// LvlValue[0..MaxLvl], then LvlPrev[0..MaxLvl] where it is carried, then the summator
// where it is carried.
Eigen::MatrixXd StepMatrix(const LoadedEquation& equation, Method method, double period) {
  const auto levels = static_cast<std::size_t>(equation.MaxLvl) + 1;
  const MethodInfo& info = Describe(method);
  const std::size_t size = levels * (info.carriesPrev ? 2 : 1) + (info.carriesSummator ? 1 : 0);
  Eigen::MatrixXd map(static_cast<Eigen::Index>(size), static_cast<Eigen::Index>(size));
  std::vector<double> x(size);
  std::vector<double> value(levels);
  std::vector<double> prev(levels);
  const std::span<const double> coef(equation.Coef.data(), levels);
  const auto prevAt = x.begin() + static_cast<std::ptrdiff_t>(levels);
  for (std::size_t k = 0; k < size; ++k) {
    std::fill(x.begin(), x.end(), 0.0);
    x[k] = 1;
    std::copy_n(x.begin(), levels, value.begin());
    if (info.carriesPrev) std::copy_n(prevAt, levels, prev.begin());
    ChainState state{value, prev, info.carriesSummator ? x.back() : 0.0};
    AdvanceChain(method, coef, equation.MaxLvl, period, 0.0, state);
    std::copy_n(value.begin(), levels, x.begin());
    if (info.carriesPrev) std::copy_n(prev.begin(), levels, prevAt);
    if (info.carriesSummator) x.back() = state.summator;
    map.col(static_cast<Eigen::Index>(k)) =
        Eigen::Map<const Eigen::VectorXd>(x.data(), static_cast<Eigen::Index>(size));
  }
  return map;
}

// The carried state as the load leaves it, laid out as StepMatrix's: the initial values,
// each memory holding what its integrator is fed at the first step, and the summator of a
// method that starts it from the values (0 for the others, as after a reset).
Eigen::VectorXd StartState(const LoadedEquation& equation, Method method) {
  const auto levels = static_cast<Eigen::Index>(equation.MaxLvl) + 1;
  const MethodInfo& info = Describe(method);
  Eigen::VectorXd x =
      Eigen::VectorXd::Zero(levels * (info.carriesPrev ? 2 : 1) + (info.carriesSummator ? 1 : 0));
  for (Eigen::Index i = 0; i < levels; ++i) {
    const auto at = static_cast<std::size_t>(i);
    x(i) = equation.Initial[at];
    if (info.carriesPrev && i + 1 < levels) x(levels + i) = equation.Initial[at + 1];
  }
  if (info.carriesSummator && info.summatorStart == SummatorStart::FromValues) {
    double sum = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(levels); ++i)
      sum += equation.Coef[i] * equation.Initial[i];
    x(x.size() - 1) = sum;
  }
  return x;
}

double TrueGrowth(const std::vector<Root>& roots, double period) {
  double growth = 0;
  for (const Root& root : roots) {
    const double re = std::fabs(root.value.real()) < kAxisTolerance ? 0 : root.value.real();
    growth = std::max(growth, std::exp(re * period));
  }
  return growth;
}

// A positive value to three significant digits, to the nearest or downwards, as the
// double nearest that decimal (0.00189, not 189 * 1e-5 = 0.0018900000000000001).
double ThreeSignificantDigits(double value, bool down) {
  const int exponent = static_cast<int>(std::floor(std::log10(value))) - 2;
  const double unit = std::pow(10.0, exponent);
  const double digits = down ? std::floor(value / unit) : std::round(value / unit);
  const std::string decimal =
      std::to_string(static_cast<long long>(digits)) + "e" + std::to_string(exponent);
  double nearest = value;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), nearest);
  return nearest;
}

// The step where rho(M(h)) = 1 below `unstable` (where rho > 1): a stable step is found by
// halving, never h = 0 itself, then the crossing is bisected.
std::optional<double> LargestStableStep(const LoadedEquation& equation, Method method,
                                        double unstable) {
  double hi = unstable;
  double lo = unstable / 2;
  int halvings = 0;
  while (!(StepSpectralRadius(equation, method, lo) < 1)) {
    if (++halvings == kBracketHalvings) return std::nullopt;
    hi = lo;
    lo /= 2;
  }
  while (hi - lo > kBisectionWidth * hi) {
    const double mid = lo + (hi - lo) / 2;
    (StepSpectralRadius(equation, method, mid) < 1 ? lo : hi) = mid;
  }
  // The advice is "h < X", so X may not lie above the crossing: the nearest value where
  // that is stable, else the stable `lo` rounded down.
  const double nearest = ThreeSignificantDigits(lo + (hi - lo) / 2, false);
  if (StepSpectralRadius(equation, method, nearest) <= 1 + kGrowthTolerance) return nearest;
  return ThreeSignificantDigits(lo, true);
}

}  // namespace

Verdict ClassifyStep(double trueGrowth, double spectralRadius) {
  const double g = trueGrowth;
  const double rho = spectralRadius;
  // Growing faster than the solution counts only where the method grows at all, and
  // decaying faster only where the solution does not decay.
  if (rho > g * (1 + kGrowthTolerance) && rho > 1 + kGrowthTolerance) return Verdict::Grows;
  if (rho < g * (1 - kGrowthTolerance) && rho < 1 - kGrowthTolerance && g >= 1 - kGrowthTolerance) {
    return Verdict::Damps;
  }
  return Verdict::Stable;
}

double StepSpectralRadius(const LoadedEquation& equation, Method method, double period) {
  return LargestModulus(ClusteredEigenvalues(StepMatrix(equation, method, period)));
}

Stability AnalyseStability(const LoadedEquation& equation, Method method, double period,
                           std::int32_t stepCount) {
  Stability result;
  if (const auto problem = EquationProblem(equation, period)) {
    result.undecided = *problem == ExactStatus::NotLoaded ? UndecidedReason::NotLoaded
                                                          : UndecidedReason::OutOfDoubleRange;
    return result;
  }
  result.undecided = UndecidedReason::OutOfDoubleRange;
  result.roots = ClusteredEigenvalues(CompanionMatrix<double>(equation, ScaleExponent(equation)));
  result.trueGrowth = TrueGrowth(result.roots, period);
  const Eigen::MatrixXd map = StepMatrix(equation, method, period);
  const std::vector<Root> eigenvalues = ClusteredEigenvalues(map);
  result.spectralRadius = LargestModulus(eigenvalues);
  result.powerSpectralRadius = PowerSpectralRadius(map, kPowerIterations);
  // What the run sees: y against the state it starts from, not the state's whole norm, whose
  // higher levels may be of quite another size than y (y' = 1000 y on y'' = -1E6 y).
  result.transientGrowth = LargestFirstEntryGrowth(map, StartState(equation, method), stepCount,
                                                   result.spectralRadius < 1);
  const double g = result.trueGrowth;
  const double rho = result.spectralRadius;
  const double power = result.powerSpectralRadius;
  if (result.roots.empty() || !std::isfinite(g) || !std::isfinite(rho) || !std::isfinite(power))
    return result;

  // The two radii agree within the largest eigenvalue's spread and what its multiplicity
  // leaves of the powers' convergence; else nothing is claimed.
  const Root* largest = &eigenvalues.front();
  for (const Root& root : eigenvalues)
    if (std::abs(root.value) > std::abs(largest->value)) largest = &root;
  const double tolerance = kGrowthTolerance + (rho > 0 ? largest->spread / rho : 0) +
                           (2.0 * largest->multiplicity + 8) / (kPowerIterations / 2);
  result.verdict = ClassifyStep(g, rho);
  if (!(std::fabs(std::log(power / rho)) <= tolerance) && (rho > 0 || power > 0)) {
    result.verdict = Verdict::Undecided;
    result.undecided = UndecidedReason::EstimatesDisagree;
    return result;
  }
  result.undecided = UndecidedReason::None;
  if (result.verdict == Verdict::Grows) {
    const bool decaying =
        std::all_of(result.roots.begin(), result.roots.end(),
                    [](const Root& root) { return root.value.real() <= -kAxisTolerance; });
    if (decaying && period > 0) {
      result.largestStableStep = LargestStableStep(equation, method, period);
    }
    if (result.largestStableStep) result.verdict = Verdict::ReduceStep;
  }
  return result;
}

}  // namespace torvik::analysis
