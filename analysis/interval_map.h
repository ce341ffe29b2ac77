#pragma once
// The exact solution's affine map over one interval, z <- exp(A tau) (z, 1), on the scaled
// state of AugmentedSystem: after one exponential, evaluating is a matrix-vector product.

#include <algorithm>
#include <cmath>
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
    std::copy_n(p + m_ * stride, m_, next_.begin());
    for (Eigen::Index j = 0; j < m_; ++j) {
      const T zj = z[static_cast<std::size_t>(j)];
      const T* column = p + j * stride;
      for (Eigen::Index r = 0; r < m_; ++r) next_[static_cast<std::size_t>(r)] += column[r] * zj;
    }
    z.swap(next_);
  }

 private:
  Matrix<T> phi_;
  Eigen::Index m_;
  std::vector<T> next_;
};

template <class T>
std::vector<T> InitialState(const LoadedEquation& equation, int k) {
  std::vector<T> w(equation.Initial.begin(), equation.Initial.begin() + equation.MaxLvl + 1);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::ldexp(w[i], -k * static_cast<int>(i));
  return w;
}

}  // namespace torvik::analysis
