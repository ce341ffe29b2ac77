#pragma once
// The loaded equation as a first-order system: the companion matrix on (y, y', ...,
// y^(m-1)) and the same with a constant last state carrying the right side, so that one
// exponential gives the whole affine map over an interval.

#include <Eigen/Core>
#include <cmath>
#include <optional>

#include "analysis/analysis.h"
#include "engine/run_result.h"

namespace torvik::analysis {

template <class T>
using Matrix = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;

// Why `equation` with step `period` cannot be analysed (NotLoaded or OutOfDoubleRange), or
// nothing.
std::optional<ExactStatus> EquationProblem(const LoadedEquation& equation, double period);

// The companion system on the scaled state w_i = y^(i) / 2^(k i), k = ScaleExponent:
// 2^k is about the size of the roots, so the matrix has entries of comparable size and
// its exponential keeps its small entries accurate. Powers of two scale exactly.
int ScaleExponent(const LoadedEquation& equation);

// m x m, m = MaxLvl + 1: row i < m - 1 says w_i' = 2^k w_{i+1}, the last row is the summator.
template <class T>
Matrix<T> CompanionMatrix(const LoadedEquation& equation, int k) {
  const Eigen::Index m = equation.MaxLvl + 1;
  Matrix<T> a = Matrix<T>::Zero(m, m);
  for (Eigen::Index i = 0; i + 1 < m; ++i) a(i, i + 1) = std::ldexp(T{1}, k);
  for (Eigen::Index i = 0; i < m; ++i) {
    const auto c = static_cast<T>(equation.Coef[static_cast<std::size_t>(i)]);
    a(m - 1, i) = std::ldexp(c, k * static_cast<int>(i - m + 1));
  }
  return a;
}

// (m + 1) x (m + 1): the scaled companion matrix with a column for the right side and a
// last state that stays 1.
template <class T>
Matrix<T> AugmentedSystem(const LoadedEquation& equation, int k) {
  const Eigen::Index m = equation.MaxLvl + 1;
  Matrix<T> a = Matrix<T>::Zero(m + 1, m + 1);
  a.topLeftCorner(m, m) = CompanionMatrix<T>(equation, k);
  a(m - 1, m) = std::ldexp(static_cast<T>(equation.RightSide), -k * static_cast<int>(m - 1));
  return a;
}

}  // namespace torvik::analysis
