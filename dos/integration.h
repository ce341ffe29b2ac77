// The fixed second-order run of TorvikDos: x'' + b*x' + c*x = L, integrated by the explicit
// Euler rule over a fixed number of steps, reduced to one signed peak per screen column.
#pragma once

#include <array>

namespace torvikdos {

inline constexpr int kStepCount = 100000;
inline constexpr int kColumnCount = 640;

// The six numbers of the dialogue, as typed.
struct Answers {
  double period = 0.0;    // dt
  double x0 = 0.0;        // start value of x
  double v0 = 0.0;        // start value of x'
  double leftSide = 0.0;  // L
  double b = 0.0;
  double c = 0.0;
};

// Two integrators and a summator. Every expression runs in 80-bit extended precision and is
// rounded to double when stored, as the x87 unit of the original machine did.
class Oscillator {
 public:
  explicit Oscillator(const Answers& answers);

  // v*b' + x*c' + L with b' = -b and c' = -c, summed left to right.
  double HighestDerivative() const;
  // target <- rate*dt + target.
  void EulerStep(double& target, double rate) const;

  double x;  // position, the plotted quantity
  double v;  // velocity
  double a;  // highest derivative

 private:
  double dt_;
  double leftSide_;
  double bNegated_;
  double cNegated_;
};

struct Envelope {
  // Index 1 to kColumnCount; index 0 is unused (the first steps map to no column).
  std::array<double, kColumnCount + 1> columnPeak{};
  double overallPeak = 0.0;
};

// Round((step / 100000.0) * 640.0), ties to even.
int ColumnOfStep(int step);

// Runs all steps from the answers into `envelope`. Returns false, leaving `envelope` partly
// filled, as soon as a value leaves the range of a double.
bool Integrate(const Answers& answers, Envelope& envelope);

// (maxY div 2) - Round(maxY * (peak / |overall|) / 2.0): a positive peak lies above the centre
// line and a negative one below, whatever the sign of the overall peak. An overall peak of 0
// (x stayed 0 throughout) puts the column on the centre line.
int PlotRow(double columnPeak, double overallPeak, int maxY);

}  // namespace torvikdos
