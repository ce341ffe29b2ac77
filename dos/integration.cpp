#include "integration.h"

#include <cmath>

namespace torvikdos {

using Extended = long double;

Oscillator::Oscillator(const Answers& answers)
    : x(answers.x0),
      v(answers.v0),
      a(0.0),
      dt_(answers.period),
      left_side_(answers.left_side),
      b_negated_(-answers.b),
      c_negated_(-answers.c) {}

double Oscillator::HighestDerivative() const {
  return static_cast<double>(
      (static_cast<Extended>(v) * b_negated_ + static_cast<Extended>(x) * c_negated_) + left_side_);
}

void Oscillator::EulerStep(double& target, double rate) const {
  target = static_cast<double>(static_cast<Extended>(rate) * dt_ + target);
}

int ColumnOfStep(int step) {
  const Extended place = static_cast<Extended>(step) / 100000.0L * 640.0L;
  return static_cast<int>(std::lrint(place));
}

bool Integrate(const Answers& answers, Envelope& envelope) {
  envelope = Envelope{};
  Oscillator run(answers);
  run.a = run.HighestDerivative();
  if (!std::isfinite(run.a)) return false;
  for (int step = 1; step <= kStepCount; ++step) {
    run.EulerStep(run.x, run.v);
    run.EulerStep(run.v, run.a);
    run.a = run.HighestDerivative();
    if (!std::isfinite(run.x) || !std::isfinite(run.v) || !std::isfinite(run.a)) return false;
    const int column = ColumnOfStep(step);
    // Strict comparisons: of equal magnitudes the earlier value stays.
    if (column >= 1 && column <= kColumnCount &&
        std::fabs(run.x) > std::fabs(envelope.column_peak[column])) {
      envelope.column_peak[column] = run.x;
    }
    if (std::fabs(run.x) > std::fabs(envelope.overall_peak)) envelope.overall_peak = run.x;
  }
  return true;
}

int PlotRow(double column_peak, double overall_peak, int max_y) {
  const int centre = max_y / 2;
  if (overall_peak == 0.0) return centre;
  const Extended offset =
      static_cast<Extended>(max_y) * (static_cast<Extended>(column_peak) / overall_peak) / 2.0L;
  return centre - static_cast<int>(std::lrint(offset));
}

}  // namespace torvikdos
