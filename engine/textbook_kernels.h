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

// S(x): a sum that opens at 0, ascending, then the right side.
inline double SumOf(const double* __restrict x, const double* __restrict coef, std::int32_t m,
                    double rightSide) {
  double sum = 0;
  for (std::int32_t j = 0; j <= m; ++j) sum = x[j] * coef[j] + sum;
  return sum + rightSide;
}

inline double SumOf(const Chain& ch) {
  return SumOf(ch.value, ch.coef, ch.m, ch.rightSide);
}

// Semi-implicit Euler: the top integrator takes the summator of the step's start, then each
// integrator below takes the value just advanced above it.
inline void SemiImplicitStep(const Chain& ch, double& summator) {
  double* const v = ch.value;
  const double h = ch.period;
  v[ch.m] = v[ch.m] + h * summator;
  for (std::int32_t j = ch.m - 1; j >= 0; --j) v[j] = v[j] + h * v[j + 1];
  summator = SumOf(ch);
}

// Runge-Kutta 4 on the companion system x' = (x1, ..., xm, S(x)): the stage's slope is its
// state shifted down by one with S on top, so a stage is O(m). `stage` and `slope` hold m + 1
// entries each; `sixth` is h / 6.
struct RungeKutta4Work {
  double* __restrict stage;
  double* __restrict slope;  // k1 + 2 k2 + 2 k3 + k4, summed stage by stage
  double sixth;
};

inline void RungeKutta4Step(const Chain& ch, const RungeKutta4Work& w, double& summator) {
  double* const x = ch.value;
  double* const u = w.stage;
  double* const k = w.slope;
  const std::int32_t m = ch.m;
  const double h = ch.period;
  const double half = ch.halfPeriod;
  // u = x + h/2 k1, k1 = (x1..xm, S(x)).
  for (std::int32_t j = 0; j < m; ++j) {
    k[j] = x[j + 1];
    u[j] = x[j] + half * x[j + 1];
  }
  k[m] = summator;
  u[m] = x[m] + half * summator;
  double s = SumOf(u, ch.coef, m, ch.rightSide);
  // u = x + h/2 k2, then x + h k3, in place: entry j reads entry j + 1 before it changes.
  for (const double factor : {half, h}) {
    for (std::int32_t j = 0; j < m; ++j) {
      k[j] = k[j] + 2 * u[j + 1];
      u[j] = x[j] + factor * u[j + 1];
    }
    k[m] = k[m] + 2 * s;
    u[m] = x[m] + factor * s;
    s = SumOf(u, ch.coef, m, ch.rightSide);
  }
  for (std::int32_t j = 0; j < m; ++j) x[j] = x[j] + w.sixth * (k[j] + u[j + 1]);
  x[m] = x[m] + w.sixth * (k[m] + s);
  summator = SumOf(ch);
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
  const std::int32_t m = ch.m;
  const double z = ch.halfPeriod;
  // p[m] = x[m] + z S_old; p[j] = x[j] + z (x[j+1] + p[j+1]), each in place over x[j].
  double above = x[m];
  x[m] = x[m] + z * summator;
  for (std::int32_t j = m - 1; j >= 0; --j) {
    const double old = x[j];
    x[j] = old + z * (above + x[j + 1]);
    above = old;
  }
  const double next = SumOf(ch) / w.denominator;
  for (std::int32_t j = 0; j <= m; ++j) x[j] = x[j] + w.power[j] * next;
  summator = SumOf(ch);
}

}  // namespace torvik::kernels
