#pragma once
// What the tab "Устойчивость" draws: for each method the growth rate per unit time of its
// one-step map, ln ρ(M(h)) / h, over a logarithmic range of steps h, beside the true rate
// of the solution, max Re λ. A method above the true rate grows faster than the solution
// at that step. Numbers only; the window draws them.

#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

#include "engine/run_result.h"

namespace torvik::app {

// Each curve has at least this many steps h, evenly spaced in log h.
inline constexpr int kStabilityPoints = 240;

struct StabilityCurve {
  Method method = Method::Rectangle;
  std::vector<QPointF> points;  // (h, ln ρ / h); steps where ρ is 0 or not finite left out
  // Where ρ crosses 1 on the way up from a stable step, when the range shows one.
  std::optional<double> largestStableStep;
};

struct StabilityCurves {
  QString problem;      // why there are no curves; empty when there are
  double step = 0;      // the run's h
  double low = 0;       // the range of h: at most step / 1000 ...
  double high = 0;      // ... at least 100·step, and every method's largest stable step inside
  double trueRate = 0;  // max Re λ of the characteristic roots
  std::vector<StabilityCurve> curves;
};

// Above `orderLimit` (the equation's order m = MaxLvl + 1; 0 for none) nothing is computed.
StabilityCurves ComputeStabilityCurves(const RunResult& run, int orderLimit,
                                       int points = kStabilityPoints);

}  // namespace torvik::app
