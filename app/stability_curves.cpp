#include "app/stability_curves.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/analysis.h"
#include "analysis/companion.h"
#include "analysis_texts/analysis_texts.h"

namespace torvik::app {

namespace {

constexpr double kLowFactor = 1e-3;  // the range starts at least this far below the step
constexpr double kHighFactor = 1e2;  // and ends at least this far above it
constexpr double kMargin = 2;        // a largest stable step lies this far inside the range
// Steps up to 2^16·h are searched for a crossing: far enough to show where a method stable
// at the run's step stops being so, short of the steps (10^4 and more on stiff equations)
// where an implicit map computed in doubles loses its digits and ρ drifts above 1.
constexpr int kMostDoublings = 16;
constexpr double kGrowthSlack = 1e-9;  // ρ within this of 1 does not grow yet
// Above the step, a crossing counts where ρ clearly exceeds 1, not where an A-stable map's
// ρ, tending to 1 from below, comes out a little above it.
constexpr double kClearGrowth = 1e-3;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where ρ(M(h)) first exceeds 1 above the run's step, when the method does not grow there;
// to within a factor of 2, which is all the range needs.
std::optional<double> CrossingAbove(const LoadedEquation& equation, Method method, double step) {
  if (analysis::StepSpectralRadius(equation, method, step) > 1 + kGrowthSlack) return std::nullopt;
  double h = step;
  for (int k = 0; k < kMostDoublings; ++k) {
    h *= 2;
    const double rho = analysis::StepSpectralRadius(equation, method, h);
    if (!std::isfinite(rho)) return std::nullopt;
    if (rho > 1 + kClearGrowth) return h;
  }
  return std::nullopt;
}

}  // namespace

StabilityCurves ComputeStabilityCurves(const RunResult& run, int orderLimit, int points) {
  StabilityCurves result;
  const LoadedEquation& equation = run.equation;
  const double h = run.Period;
  result.step = h;
  const int order = equation.MaxLvl + 1;
  // Why the analysis itself would not decide, in its own words.
  analysis::Stability undecided;
  undecided.undecided = analysis::UndecidedReason::None;
  undecided.orderLimit = orderLimit;
  if (orderLimit > 0 && order > orderLimit) {
    undecided.undecided = analysis::UndecidedReason::OrderLimit;
  } else if (const auto problem = analysis::EquationProblem(equation, h)) {
    undecided.undecided = *problem == analysis::ExactStatus::NotLoaded
                              ? analysis::UndecidedReason::NotLoaded
                              : analysis::UndecidedReason::OutOfDoubleRange;
  }
  if (undecided.undecided != analysis::UndecidedReason::None) {
    // No figure in these texts but whole numbers, which have no separator.
    result.problem = FromUtf8(analysis_texts::VerdictText(undecided, ','));
    return result;
  }
  if (!(h > 0)) {
    result.problem = QStringLiteral("Устойчивость по шагу строится для шага h > 0");
    return result;
  }

  result.low = h * kLowFactor;
  result.high = h * kHighFactor;
  bool haveRoots = false;
  for (const MethodInfo& info : kMethods) {
    const Method method = info.method;
    const analysis::Stability stability = analysis::AnalyseStability(equation, method, h);
    if (!haveRoots && !stability.roots.empty()) {
      haveRoots = true;
      result.trueRate = -std::numeric_limits<double>::infinity();
      for (const analysis::Root& root : stability.roots)
        result.trueRate = std::max(result.trueRate, root.value.real());
    }
    StabilityCurve curve;
    curve.method = method;
    curve.largestStableStep = stability.largestStableStep;
    if (!curve.largestStableStep) curve.largestStableStep = CrossingAbove(equation, method, h);
    if (curve.largestStableStep) {
      result.low = std::min(result.low, *curve.largestStableStep / kMargin);
      result.high = std::max(result.high, *curve.largestStableStep * kMargin);
    }
    result.curves.push_back(std::move(curve));
  }
  if (!haveRoots) {
    result.problem = QStringLiteral("Устойчивость не определена: корни не найдены");
    result.curves.clear();
    return result;
  }

  // Evenly in log h, so that every decade gets its share.
  const double logLow = std::log(result.low);
  const double logHigh = std::log(result.high);
  const int count = std::max(points, 2);
  for (StabilityCurve& curve : result.curves) {
    curve.points.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      const double step = std::exp(logLow + (logHigh - logLow) * k / (count - 1));
      const double rho = analysis::StepSpectralRadius(equation, curve.method, step);
      if (!(rho > 0) || !std::isfinite(rho)) continue;
      const double rate = std::log(rho) / step;
      if (std::isfinite(rate)) curve.points.emplace_back(step, rate);
    }
  }
  return result;
}

}  // namespace torvik::app
