#pragma once
// The per-step kernels of the three textbook methods (semi-implicit Euler, implicit
// trapezoid, Runge-Kutta 4) on the chain v[0..m] with the summator S(v) = sum coef[j] v[j]
// + C. Unlike the two old rules they work in double precision: every product and every sum
// is rounded to double, in the order written. The engine is built with -ffp-contract=off,
// so no compiler fuses a product into an add, and the asm and portable trees compute the
// same bits. None of them carries the summator: each step starts from S of its values,
// which the previous step left in `summator`. Internal to engine/.

#include <cstdint>

#include "engine/kernels.h"

namespace torvik::kernels {

// S(x) = x[0] coef[0] + x[1] coef[1] + ... + x[m] coef[m], ascending, then + C. The
// kernels below sum the same way while they write x, so that no value is read back.
inline double SumOf(const double* __restrict x, const double* __restrict coef, std::int32_t m,
                    double rightSide) {
  double sum = x[0] * coef[0];
  for (std::int32_t j = 1; j <= m; ++j) sum = x[j] * coef[j] + sum;
  return WithRightSide(sum, rightSide);
}

inline double SumOf(const Chain& ch) {
  return SumOf(ch.value, ch.coef, ch.m, ch.rightSide);
}

// Semi-implicit Euler: the top integrator takes the summator of the step's start, then each
// integrator below takes the value just advanced above it.
inline void SemiImplicitStep(const Chain& ch, double& summator) {
  double* const v = ch.value;
  const double h = ch.period;
  // The value just advanced stays in a register rather than being read back.
  double above = v[ch.m] + h * summator;
  v[ch.m] = above;
  for (std::int32_t j = ch.m - 1; j >= 0; --j) {
    above = v[j] + h * above;
    v[j] = above;
  }
  summator = SumOf(ch);
}

// Runge-Kutta 4 on the companion system x' = (x1, ..., xm, S(x)): the slope of a stage is
// its state shifted down by one with S on top, so a stage is O(m). `stage` and `slope` hold
// m + 1 entries each; `sixth` is h / 6.
struct RungeKutta4Work {
  double* __restrict stage;
  double* __restrict slope;  // k1 + 2 k2 + 2 k3, summed stage by stage
  double sixth;
};

// One stage u = x + factor * k with k the slope of `from` (whose top is `top`; `from` may
// be u itself: entry j reads entry j + 1 before it changes), k added into the slope sum
// (kFirst: k1 opens it; else 2 k). Returns S(u).
template <bool kFirst>
inline double RungeKutta4Stage(const Chain& ch, const RungeKutta4Work& w, const double* from,
                               double top, double factor) {
  const double* const x = ch.value;
  const double* const c = ch.coef;
  double* const u = w.stage;
  double* const k = w.slope;
  const std::int32_t m = ch.m;
  const auto advance = [&](std::int32_t j, double slope) {
    k[j] = kFirst ? slope : k[j] + 2 * slope;
    u[j] = x[j] + factor * slope;
    return u[j];
  };
  double sum = advance(0, m == 0 ? top : from[1]) * c[0];
  for (std::int32_t j = 1; j < m; ++j) sum = advance(j, from[j + 1]) * c[j] + sum;
  if (m > 0) sum = advance(m, top) * c[m] + sum;
  return WithRightSide(sum, ch.rightSide);
}

inline void RungeKutta4Step(const Chain& ch, const RungeKutta4Work& w, double& summator) {
  double* const x = ch.value;
  const double* const c = ch.coef;
  const double* const u = w.stage;
  const double* const k = w.slope;
  const std::int32_t m = ch.m;
  double s = RungeKutta4Stage<true>(ch, w, x, summator, ch.halfPeriod);
  s = RungeKutta4Stage<false>(ch, w, w.stage, s, ch.halfPeriod);
  s = RungeKutta4Stage<false>(ch, w, w.stage, s, ch.period);
  // x + h/6 (k1 + 2 k2 + 2 k3 + k4), k4 the slope of the last stage.
  const auto advance = [&](std::int32_t j, double slope) {
    x[j] = x[j] + w.sixth * (k[j] + slope);
    return x[j];
  };
  double sum = advance(0, m == 0 ? s : u[1]) * c[0];
  for (std::int32_t j = 1; j < m; ++j) sum = advance(j, u[j + 1]) * c[j] + sum;
  if (m > 0) sum = advance(m, s) * c[m] + sum;
  summator = WithRightSide(sum, ch.rightSide);
}

// The implicit trapezoid x_new = x + h/2 (f(x) + f(x_new)) on the companion system. Every
// new value is affine in the new summator S_new: w[j] = p[j] + q[j] S_new, with p from the
// old values (top down) and q[j] = (h/2)^(m - j + 1) from the step alone, so S_new = (sum
// coef[j] p[j] + C) / (1 - sum coef[j] q[j]) is one scalar solve. q and the denominator are
// computed once per run.
struct ImplicitTrapezoidWork {
  const double* __restrict power;  // q[0..m]
  double denominator;
};

// Fills power[0..m] and returns the denominator.
inline double PrepareImplicitTrapezoid(const Chain& ch, double* power) {
  const double z = ch.halfPeriod;
  power[ch.m] = z;
  for (std::int32_t j = ch.m - 1; j >= 0; --j) power[j] = z * power[j + 1];
  return 1 - SumOf(power, ch.coef, ch.m, 0.0);
}

inline void ImplicitTrapezoidStep(const Chain& ch, const ImplicitTrapezoidWork& w,
                                  double& summator) {
  double* const x = ch.value;
  const double* const c = ch.coef;
  const std::int32_t m = ch.m;
  const double z = ch.halfPeriod;
  // p[m] = x[m] + z S_old; p[j] = x[j] + z (x[j+1] + p[j+1]), each in place over x[j].
  double above = x[m];
  double p = x[m] + z * summator;
  x[m] = p;
  for (std::int32_t j = m - 1; j >= 0; --j) {
    const double old = x[j];
    p = old + z * (above + p);
    x[j] = p;
    above = old;
  }
  const double next = SumOf(ch) / w.denominator;
  x[0] = x[0] + w.power[0] * next;
  double sum = x[0] * c[0];
  for (std::int32_t j = 1; j <= m; ++j) {
    x[j] = x[j] + w.power[j] * next;
    sum = x[j] * c[j] + sum;
  }
  summator = WithRightSide(sum, ch.rightSide);
}

}  // namespace torvik::kernels
