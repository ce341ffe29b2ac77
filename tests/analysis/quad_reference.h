#pragma once
// An independent reference for the exact solution: the companion system's exponential by
// Taylor series with scaling and squaring, and each step, in quadruple precision
// (__float128, done in software by the compiler's runtime). The state is w_i = y^(i) / s^i
// with s = 2^round(log2 max |c_i|^(1/(m-i))), an exact change of variables that keeps the
// matrix's entries of one size; without it, squaring a matrix whose entries span 1e30
// loses even quadruple precision.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/integrator.h"
#include "engine/run_result.h"

namespace torvik::analysis::testing {

using Quad = __float128;

class QuadMatrix {
 public:
  explicit QuadMatrix(std::size_t n) : n_(n), a_(n * n) {}
  static QuadMatrix Identity(std::size_t n) {
    QuadMatrix m(n);
    for (std::size_t i = 0; i < n; ++i) m(i, i) = 1;
    return m;
  }
  Quad& operator()(std::size_t r, std::size_t c) { return a_[r * n_ + c]; }
  Quad operator()(std::size_t r, std::size_t c) const { return a_[r * n_ + c]; }
  std::size_t Size() const { return n_; }

  QuadMatrix operator*(const QuadMatrix& b) const {
    QuadMatrix c(n_);
    for (std::size_t i = 0; i < n_; ++i)
      for (std::size_t k = 0; k < n_; ++k) {
        const Quad aik = (*this)(i, k);
        if (aik == 0) continue;
        for (std::size_t j = 0; j < n_; ++j) c(i, j) += aik * b(k, j);
      }
    return c;
  }

 private:
  std::size_t n_;
  std::vector<Quad> a_;
};

inline int QuadScaleExponent(const LoadedEquation& equation) {
  const int m = equation.MaxLvl + 1;
  double bound = 0;
  for (int i = 0; i < m; ++i) {
    if (equation.Coef[i] != 0)
      bound = std::max(bound, std::pow(std::fabs(equation.Coef[i]), 1.0 / (m - i)));
  }
  return bound > 0 ? static_cast<int>(std::lround(std::log2(bound))) : 0;
}

inline Quad Power2(int k) {
  Quad p = 1;
  for (int i = 0; i < std::abs(k); ++i) p = k > 0 ? p * 2 : p / 2;
  return p;
}

// exp(A tau) of the augmented companion system on (w_0, ..., w_(m-1), 1).
inline QuadMatrix QuadTransition(const LoadedEquation& equation, double tau, int k) {
  const std::size_t m = static_cast<std::size_t>(equation.MaxLvl) + 1;
  const Quad s = Power2(k);
  QuadMatrix a(m + 1);
  for (std::size_t i = 0; i + 1 < m; ++i) a(i, i + 1) = s * tau;
  // w_(m-1)' = y^(m) / s^(m-1) = sum c_i s^(i-m+1) w_i + C / s^(m-1)
  for (std::size_t i = 0; i < m; ++i)
    a(m - 1, i) =
        Quad(equation.Coef[i]) * tau * Power2(k * (static_cast<int>(i) - static_cast<int>(m) + 1));
  a(m - 1, m) = Quad(equation.RightSide) * tau * Power2(-k * (static_cast<int>(m) - 1));
  Quad norm = 0;
  for (std::size_t r = 0; r <= m; ++r) {
    Quad row = 0;
    for (std::size_t c = 0; c <= m; ++c) row += a(r, c) < 0 ? -a(r, c) : a(r, c);
    if (row > norm) norm = row;
  }
  int squarings = 0;
  while (norm > 0.5) {
    norm /= 2;
    ++squarings;
  }
  const Quad scale = Quad(1) / Quad(std::int64_t{1} << std::min(squarings, 62));
  for (std::size_t r = 0; r <= m; ++r)
    for (std::size_t c = 0; c <= m; ++c) a(r, c) *= scale;
  for (int extra = 62; extra < squarings; ++extra)
    for (std::size_t r = 0; r <= m; ++r)
      for (std::size_t c = 0; c <= m; ++c) a(r, c) /= 2;
  QuadMatrix sum = QuadMatrix::Identity(m + 1);
  QuadMatrix term = QuadMatrix::Identity(m + 1);
  for (int power = 1; power <= 40; ++power) {
    term = term * a;
    for (std::size_t r = 0; r <= m; ++r)
      for (std::size_t c = 0; c <= m; ++c) {
        term(r, c) /= power;
        sum(r, c) += term(r, c);
      }
  }
  for (int i = 0; i < squarings; ++i) sum = sum * sum;
  return sum;
}

// The exact envelope of `steps` steps of `period` on a picture `width` wide.
inline std::array<double, kLevelCount> QuadEnvelope(const LoadedEquation& equation, double period,
                                                    std::int32_t steps, int width) {
  const int k = QuadScaleExponent(equation);
  const QuadMatrix phi = QuadTransition(equation, period, k);
  const std::size_t m = static_cast<std::size_t>(equation.MaxLvl) + 1;
  std::vector<Quad> z(m + 1), next(m + 1);
  for (std::size_t i = 0; i < m; ++i)
    z[i] = Quad(equation.Initial[i]) / Power2(k * static_cast<int>(i));
  z[m] = 1;
  std::array<double, kLevelCount> envelope{};
  for (std::int32_t i = 1; i <= steps; ++i) {
    for (std::size_t r = 0; r <= m; ++r) {
      Quad sum = 0;
      for (std::size_t c = 0; c <= m; ++c) sum += phi(r, c) * z[c];
      next[r] = sum;
    }
    z.swap(next);
    const auto y = static_cast<double>(z[0]);
    double& peak = envelope[static_cast<std::size_t>(ColumnIndex(i, steps, width))];
    if (std::fabs(peak) < std::fabs(y)) peak = y;
  }
  return envelope;
}

}  // namespace torvik::analysis::testing
