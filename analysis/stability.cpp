// The step's stability. The engine's one step is linear in its carried state when the right
// side is 0, so applying AdvanceChain to each unit state gives the columns of M(h): the
// analysis follows the engine's rules, first-step memory and summator included.

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/companion.h"
#include "analysis/reasons.h"
#include "engine/chain_step.h"
#include "engine/numbers.h"

namespace torvik::analysis {

namespace {

constexpr int kBracketHalvings = 60;
constexpr double kBisectionWidth = 1e-5;  // relative, well inside 3 significant digits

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

double SpectralRadius(const Eigen::MatrixXd& map) {
  if (!map.allFinite()) return std::numeric_limits<double>::quiet_NaN();
  const Eigen::EigenSolver<Eigen::MatrixXd> solver(map, false);
  if (solver.info() != Eigen::Success) return std::numeric_limits<double>::quiet_NaN();
  return solver.eigenvalues().cwiseAbs().maxCoeff();
}

double TrueGrowth(const std::vector<std::complex<double>>& roots, double period) {
  double growth = 0;
  for (const std::complex<double>& root : roots) {
    const double re = std::fabs(root.real()) < kAxisTolerance ? 0 : root.real();
    growth = std::max(growth, std::exp(re * period));
  }
  return growth;
}

// A positive value to three significant digits, to the nearest or downwards.
double ThreeSignificantDigits(double value, bool down) {
  const double unit = std::pow(10.0, std::floor(std::log10(value)) - 2);
  return (down ? std::floor(value / unit) : std::round(value / unit)) * unit;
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
  if (rho > g * (1 + kGrowthTolerance) && rho > 1 + kGrowthTolerance) return Verdict::Unstable;
  if (rho < g * (1 - kGrowthTolerance) && rho < 1 - kGrowthTolerance && g >= 1 - kGrowthTolerance) {
    return Verdict::Damped;
  }
  return Verdict::Follows;
}

double StepSpectralRadius(const LoadedEquation& equation, Method method, double period) {
  return SpectralRadius(StepMatrix(equation, method, period));
}

Stability AnalyseStability(const LoadedEquation& equation, Method method, double period,
                           char decimalSeparator) {
  Stability result;
  if (const auto problem = EquationProblem(equation, period)) {
    result.verdictText = kStabilityUnknown + *problem;
    return result;
  }
  const Eigen::EigenSolver<Eigen::MatrixXd> roots(
      CompanionMatrix<double>(equation, ScaleExponent(equation)), false);
  if (roots.info() == Eigen::Success) {
    for (const auto& root : roots.eigenvalues()) result.roots.push_back(root);
  }
  result.trueGrowth = TrueGrowth(result.roots, period);
  result.spectralRadius = StepSpectralRadius(equation, method, period);
  const double g = result.trueGrowth;
  const double rho = result.spectralRadius;
  if (result.roots.empty() || !std::isfinite(g) || !std::isfinite(rho)) {
    result.verdictText = std::string(kStabilityUnknown) + kOutOfDoubleRange;
    return result;
  }

  result.verdict = ClassifyStep(g, rho);
  if (result.verdict == Verdict::Unstable) {
    const bool decaying = std::all_of(result.roots.begin(), result.roots.end(),
                                      [](auto root) { return root.real() <= -kAxisTolerance; });
    if (decaying && period > 0) {
      result.largestStableStep = LargestStableStep(equation, method, period);
    }
    result.verdictText =
        result.largestStableStep
            ? "Численная неустойчивость: уменьшите шаг до h < " +
                  FormatGeneral(*result.largestStableStep, decimalSeparator)
            : std::string("Численная неустойчивость: метод растёт быстрее решения");
  } else if (result.verdict == Verdict::Damped) {
    result.verdictText = "Численное затухание: метод затухает, а решение нет";
  } else {
    result.verdictText = "Шаг устойчив";
  }
  return result;
}

}  // namespace torvik::analysis
