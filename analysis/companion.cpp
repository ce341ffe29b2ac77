/*
 * Decides whether an equation can be analysed and picks the power of two that scales its state.
 * The check has to pass first, since ScaleExponent indexes Coef by MaxLvl and takes logarithms
 * without testing either.
 */
#include "analysis/companion.h"

#include <algorithm>
#include <cmath>

namespace torvik::analysis {

std::optional<ExactStatus> EquationProblem(const LoadedEquation& equation, double period) {
  if (equation.MaxLvl < 0 || equation.MaxLvl > kMaxOrder) return ExactStatus::NotLoaded;
  const auto levels = equation.MaxLvl + 1;
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!std::all_of(equation.Coef.begin(), equation.Coef.begin() + levels, finite) ||
      !std::all_of(equation.Initial.begin(), equation.Initial.begin() + levels, finite) ||
      !std::isfinite(equation.RightSide) || !std::isfinite(period)) {
    return ExactStatus::OutOfDoubleRange;
  }
  return std::nullopt;
}

int ScaleExponent(const LoadedEquation& equation) {
  // max |c_i|^(1/(m - i)) bounds the roots' size (within a factor of 2 or so).
  const int m = equation.MaxLvl + 1;
  double bound = 0;
  for (int i = 0; i < m; ++i) {
    const double c = std::fabs(equation.Coef[static_cast<std::size_t>(i)]);
    // For m = 2 and c_0 = -16 alone, the bound is 16^(1/2) = 4 and the exponent 2.
    if (c > 0) bound = std::max(bound, std::exp(std::log(c) / (m - i)));
  }
  return bound > 0 ? static_cast<int>(std::lround(std::log2(bound))) : 0;
}

}  // namespace torvik::analysis
