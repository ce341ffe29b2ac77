#pragma once
// Equations written as the load leaves them, and the envelope of a function of t by the
// run's own column rule, for comparing the analysis with closed forms.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "engine/integrator.h"
#include "engine/run_result.h"

namespace torvik::analysis::testing {

// y^(m) = sum coef[i] y^(i) + rightSide, m = coef.size(), with y^(i)(0) = initial[i].
inline LoadedEquation Equation(std::initializer_list<double> coef,
                               std::initializer_list<double> initial, double rightSide = 0) {
  LoadedEquation equation;
  equation.MaxLvl = static_cast<std::int32_t>(coef.size()) - 1;
  std::size_t i = 0;
  for (const double c : coef) equation.Coef[i++] = c;
  i = 0;
  for (const double v : initial) equation.Initial[i++] = v;
  equation.RightSide = rightSide;
  return equation;
}

// The envelope of y(t_i), t_i = i h, i = 1..n, each step's column found by ColumnIndex.
inline std::array<double, kLevelCount> EnvelopeOf(const std::function<long double(long double)>& y,
                                                  double period, std::int32_t n, int width) {
  std::array<double, kLevelCount> envelope{};
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto value = static_cast<double>(y(static_cast<long double>(i) * period));
    double& peak = envelope[static_cast<std::size_t>(ColumnIndex(i, n, width))];
    if (std::fabs(peak) < std::fabs(value)) peak = value;
  }
  return envelope;
}

// Largest |a - b| over columns 1..width, relative to the largest |b|.
inline double RelativeDifference(const std::array<double, kLevelCount>& a,
                                 const std::array<double, kLevelCount>& b, int width) {
  double difference = 0;
  double largest = 0;
  for (int c = 1; c <= width; ++c) {
    difference = std::max(difference, std::fabs(a[c] - b[c]));
    largest = std::max(largest, std::fabs(b[c]));
  }
  return difference / largest;
}

}  // namespace torvik::analysis::testing
