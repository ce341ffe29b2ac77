#pragma once
// The exact solution's affine map over one interval, z <- exp(A tau) (z, 1), on the scaled
// state of AugmentedSystem: after one exponential, evaluating is a matrix-vector product.

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unsupported/Eigen/MatrixFunctions>
#include <vector>

#include "analysis/companion.h"

namespace torvik::analysis {

// The affine map of the exact solution over one interval, applied to the state without its
// constant last entry.
template <class T>
class IntervalMap {
 public:
  IntervalMap(const LoadedEquation& equation, int k, long double interval)
      : phi_((AugmentedSystem<T>(equation, k) * static_cast<T>(interval)).exp()),
        m_(phi_.rows() - 1),
        next_(static_cast<std::size_t>(m_)) {}

  void Apply(std::vector<T>& z) {
    const T* p = phi_.data();  // column-major: column j is p + j * (m + 1)
    const Eigen::Index stride = m_ + 1;
    if constexpr (std::is_same_v<T, double>) {
      // Column by column, which the compiler turns into vector operations.
      std::copy_n(p + m_ * stride, m_, next_.begin());
      for (Eigen::Index j = 0; j < m_; ++j) {
        const T zj = z[static_cast<std::size_t>(j)];
        const T* column = p + j * stride;
        for (Eigen::Index r = 0; r < m_; ++r) next_[static_cast<std::size_t>(r)] += column[r] * zj;
      }
    } else {
      // Row by row, so that each sum stays in a register: extended precision has no vector
      // operations, and a store and load per term would cost more than the term.
      for (Eigen::Index r = 0; r < m_; ++r) {
        T sum = p[m_ * stride + r];
        for (Eigen::Index j = 0; j < m_; ++j)
          sum += p[j * stride + r] * z[static_cast<std::size_t>(j)];
        next_[static_cast<std::size_t>(r)] = sum;
      }
    }
    z.swap(next_);
  }

 private:
  Matrix<T> phi_;
  Eigen::Index m_;
  std::vector<T> next_;
};

// Points per full matrix-vector product: about the order, so that a point costs about two
// dot products of the state's length.
inline Eigen::Index BlockLength(int order) {
  return std::clamp<Eigen::Index>(order, 8, 64);
}

// The first `outputs` entries of the state (y, and y' / 2^k with 2) at the next `count`
// points, each `interval` after the one before, from one state: the rows
// e_o' exp(A j interval), j = 1..count, times the state; then the state moves on by
// exp(A count interval). A point costs `outputs` dot products; only every count-th point
// costs the whole matrix-vector product.
class BlockEvaluator {
 public:
  BlockEvaluator(const LoadedEquation& equation, int k, long double interval, Eigen::Index count,
                 Eigen::Index outputs)
      : block_(equation, k, interval * static_cast<long double>(count)),
        rows_(count * outputs, equation.MaxLvl + 2),
        values_(static_cast<std::size_t>(count * outputs)) {
    const Matrix<double> step =
        (AugmentedSystem<double>(equation, k) * static_cast<double>(interval)).exp();
    Matrix<double> rows = step.topRows(outputs);
    for (Eigen::Index j = 0; j < count; ++j) {
      rows_.middleRows(j * outputs, outputs) = rows;
      rows = (rows * step).eval();
    }
  }

  // Point p's output o at index p * outputs + o, for the next `count` points from `z`; then
  // z moves on to the last of them.
  const std::vector<double>& Next(std::vector<double>& z) {
    const Eigen::Index m = rows_.cols() - 1;
    const double* r = rows_.data();  // column-major: column j is r + j * rows
    const Eigen::Index size = rows_.rows();
    std::copy_n(r + m * size, size, values_.begin());
    for (Eigen::Index j = 0; j < m; ++j) {
      const double zj = z[static_cast<std::size_t>(j)];
      const double* column = r + j * size;
      for (Eigen::Index p = 0; p < size; ++p)
        values_[static_cast<std::size_t>(p)] += column[p] * zj;
    }
    block_.Apply(z);
    return values_;
  }

 private:
  IntervalMap<double> block_;
  Matrix<double> rows_;
  std::vector<double> values_;
};

template <class T>
std::vector<T> InitialState(const LoadedEquation& equation, int k) {
  std::vector<T> w(equation.Initial.begin(), equation.Initial.begin() + equation.MaxLvl + 1);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::ldexp(w[i], -k * static_cast<int>(i));
  return w;
}

}  // namespace torvik::analysis
