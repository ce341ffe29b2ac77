#include "app/stability_curves.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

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

  // Each method's largest stable step first, the methods side by side on the pool's
  // threads: together they set the range.
  for (const MethodInfo& info : kMethods) result.curves.push_back({info.method, {}, {}});
  std::vector<analysis::Stability> stabilities(result.curves.size());
  QtConcurrent::blockingMap(result.curves, [&](StabilityCurve& curve) {
    analysis::Stability& stability = stabilities[static_cast<std::size_t>(curve.method)];
    stability = analysis::AnalyseStability(equation, curve.method, h);
    curve.largestStableStep = stability.largestStableStep;
    if (!curve.largestStableStep)
      curve.largestStableStep = CrossingAbove(equation, curve.method, h);
  });
  const auto withRoots =
      std::find_if(stabilities.begin(), stabilities.end(),
                   [](const auto& stability) { return !stability.roots.empty(); });
  if (withRoots == stabilities.end()) {
    result.problem = QStringLiteral("Устойчивость не определена: корни не найдены");
    result.curves.clear();
    return result;
  }
  result.trueRate = -std::numeric_limits<double>::infinity();
  for (const analysis::Root& root : withRoots->roots)
    result.trueRate = std::max(result.trueRate, root.value.real());
  result.low = h * kLowFactor;
  result.high = h * kHighFactor;
  for (const StabilityCurve& curve : result.curves) {
    if (!curve.largestStableStep) continue;
    result.low = std::min(result.low, *curve.largestStableStep / kMargin);
    result.high = std::max(result.high, *curve.largestStableStep * kMargin);
  }

  // Evenly in log h, so that every decade gets its share; every (method, step) pair is a
  // task of its own, since the methods' maps differ in size and cost.
  const double logLow = std::log(result.low);
  const double logHigh = std::log(result.high);
  const int count = std::max(points, 2);
  const auto steps = static_cast<std::size_t>(count);
  const auto stepAt = [&](std::size_t k) {
    return std::exp(logLow +
                    (logHigh - logLow) * static_cast<double>(k) / static_cast<double>(count - 1));
  };
  std::vector<std::size_t> tasks(result.curves.size() * steps);
  std::iota(tasks.begin(), tasks.end(), std::size_t{0});
  std::vector<double> rates(tasks.size());
  QtConcurrent::blockingMap(tasks, [&](std::size_t task) {
    const Method method = result.curves[task / steps].method;
    const double step = stepAt(task % steps);
    const double rho = analysis::StepSpectralRadius(equation, method, step);
    rates[task] = rho > 0 && std::isfinite(rho) ? std::log(rho) / step
                                                : std::numeric_limits<double>::quiet_NaN();
  });
  for (std::size_t c = 0; c < result.curves.size(); ++c) {
    std::vector<QPointF>& curve = result.curves[c].points;
    curve.reserve(steps);
    for (std::size_t k = 0; k < steps; ++k) {
      const double rate = rates[c * steps + k];
      if (std::isfinite(rate)) curve.emplace_back(stepAt(k), rate);
    }
  }
  return result;
}

}  // namespace torvik::app
