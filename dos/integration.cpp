/*
 * Steps the equation through time and keeps, for each screen column, the x of largest magnitude
 * with its sign. Integrate() drives an Oscillator and files each x under ColumnOfStep(); PlotRow()
 * turns a column's peak into a row, scaled by the overall peak.
 */
#include "integration.h"

#include <cmath>

namespace torvikdos {

using Extended = long double;

Oscillator::Oscillator(const Answers& answers)
    : x(answers.x0),
      v(answers.v0),
      a(0.0),
      dt_(answers.period),
      leftSide_(answers.leftSide),
      bNegated_(-answers.b),
      cNegated_(-answers.c) {}

double Oscillator::HighestDerivative() const {
  return static_cast<double>(
      (static_cast<Extended>(v) * bNegated_ + static_cast<Extended>(x) * cNegated_) + leftSide_);
}

void Oscillator::EulerStep(double& target, double rate) const {
  target = static_cast<double>(static_cast<Extended>(rate) * dt_ + target);
}

int ColumnOfStep(int step) {
  // Step 78 gives 0.4992 and column 0, step 79 gives 0.5056 and column 1, step 100000 gives column
  // 640.
  const Extended place = static_cast<Extended>(step) / 100000.0L * 640.0L;
  return static_cast<int>(std::lrint(place));
}

bool Integrate(const Answers& answers, Envelope& envelope) {
  envelope = Envelope{};
  Oscillator run(answers);
  run.a = run.HighestDerivative();
  if (!std::isfinite(run.a)) return false;
  for (int step = 1; step <= kStepCount; ++step) {
    // x moves with the old v, then v with the old a; swapping the two would no longer be the
    // explicit rule.
    run.EulerStep(run.x, run.v);
    run.EulerStep(run.v, run.a);
    run.a = run.HighestDerivative();
    if (!std::isfinite(run.x) || !std::isfinite(run.v) || !std::isfinite(run.a)) return false;
    const int column = ColumnOfStep(step);
    // Strict comparisons: of equal magnitudes the earlier value stays.
    if (column >= 1 && column <= kColumnCount &&
        std::fabs(run.x) > std::fabs(envelope.columnPeak[column])) {
      envelope.columnPeak[column] = run.x;
    }
    if (std::fabs(run.x) > std::fabs(envelope.overallPeak)) envelope.overallPeak = run.x;
  }
  return true;
}

int PlotRow(double columnPeak, double overallPeak, int maxY) {
  const int centre = maxY / 2;
  // Guards the division below. With maxY 479, a peak half the overall one gives 119.75, rounded to
  // 120: row 239 - 120 = 119.
  if (overallPeak == 0.0) return centre;
  const Extended offset = static_cast<Extended>(maxY) *
                          (static_cast<Extended>(columnPeak) / std::fabs(overallPeak)) / 2.0L;
  return centre - static_cast<int>(std::lrint(offset));
}

}  // namespace torvikdos
