#pragma once
// Equations written as the load leaves them, and the envelope of a function of t by the
// run's own column rule, for comparing the analysis with closed forms.

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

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

// The equation whose characteristic roots are `roots` (conjugates included), coefficients
// rounded to doubles; the reference solves the rounded equation.
inline LoadedEquation FromRoots(const std::vector<std::complex<long double>>& roots,
                                const std::vector<double>& initial) {
  std::vector<std::complex<long double>> poly{1};  // prod (x - root), lowest power first
  for (const std::complex<long double> root : roots) {
    std::vector<std::complex<long double>> next(poly.size() + 1);
    for (std::size_t i = 0; i < poly.size(); ++i) {
      next[i] -= root * poly[i];
      next[i + 1] += poly[i];
    }
    poly = next;
  }
  LoadedEquation equation;
  equation.MaxLvl = static_cast<std::int32_t>(roots.size()) - 1;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    equation.Coef[i] = static_cast<double>(-poly[i].real());
    equation.Initial[i] = initial[i];
  }
  return equation;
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
