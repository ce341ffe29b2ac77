#pragma once
// The per-step kernels of a run: each rule as one expression in extended precision,
// rounded to double when stored, the step of the whole chain, and the wavefront that
// advances many steps at once with the same bits. Internal to engine/.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/run_result.h"

namespace torvik::kernels {

// The old rules' bits are those of x87 extended precision: a 64-bit mantissa.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the rectangle and trapezoid kernels need an 80-bit long double");

// Each rule is one expression in extended precision, rounded to double when stored.
inline double RectangleRule(double value, double x, long double period) {
  return static_cast<double>(static_cast<long double>(x) * period + value);
}

inline double TrapezoidRule(double value, double memory, double x, long double period,
                            long double halfPeriod) {
  return static_cast<double>((static_cast<long double>(memory) * period + value) +
                             (static_cast<long double>(x) - memory) * halfPeriod);
}

// The same expressions for the run's inner loops, each storing its rounded result in
// place. On x86-64 the compiler would pass every rounded value through an SSE register
// and a second store; the x87 sequences below round once, by the store itself, and give
// the same bits. TORVIK_PORTABLE_KERNELS selects the plain expressions everywhere, so the
// tests keep them alive on x86-64 too.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(TORVIK_PORTABLE_KERNELS)
inline void StoreRectangle(double& value, const double& x, const double& period) {
  asm("fldl %[x]\n\tfmull %[p]\n\tfaddl %[v]\n\tfstpl %[v]"
      : [v] "+m"(value)
      : [x] "m"(x), [p] "m"(period)
      : "st");
}

inline void StoreTrapezoid(double& value, const double& memory, const double& x,
                           const double& period, const double& halfPeriod) {
  asm("fldl %[mem]\n\tfmull %[p]\n\tfaddl %[v]\n\t"
      "fldl %[x]\n\tfsubl %[mem]\n\tfmull %[h]\n\tfaddp\n\tfstpl %[v]"
      : [v] "+m"(value)
      : [mem] "m"(memory), [x] "m"(x), [p] "m"(period), [h] "m"(halfPeriod)
      : "st", "st(1)");
}

// sum = value * coef + sum
inline void StoreTerm(double& sum, const double& value, const double& coef) {
  asm("fldl %[v]\n\tfmull %[c]\n\tfaddl %[s]\n\tfstpl %[s]"
      : [s] "+m"(sum)
      : [v] "m"(value), [c] "m"(coef)
      : "st");
}

// result = value * coef + sum
inline void StoreLastTerm(double& result, const double& sum, const double& value,
                          const double& coef) {
  asm("fldl %[v]\n\tfmull %[c]\n\tfaddl %[s]\n\tfstpl %[out]"
      : [out] "=m"(result)
      : [s] "m"(sum), [v] "m"(value), [c] "m"(coef)
      : "st");
}

// result = value * coef
inline void StoreProduct(double& result, const double& value, const double& coef) {
  asm("fldl %[v]\n\tfmull %[c]\n\tfstpl %[out]"
      : [out] "=m"(result)
      : [v] "m"(value), [c] "m"(coef)
      : "st");
}

// result = sum + rightSide
inline void StoreSum(double& result, const double& sum, const double& rightSide) {
  asm("fldl %[s]\n\tfaddl %[r]\n\tfstpl %[out]"
      : [out] "=m"(result)
      : [s] "m"(sum), [r] "m"(rightSide)
      : "st");
}
#else
inline void StoreRectangle(double& value, const double& x, const double& period) {
  value = RectangleRule(value, x, period);
}

inline void StoreTrapezoid(double& value, const double& memory, const double& x,
                           const double& period, const double& halfPeriod) {
  value = TrapezoidRule(value, memory, x, period, halfPeriod);
}

inline void StoreTerm(double& sum, const double& value, const double& coef) {
  sum = static_cast<double>(static_cast<long double>(value) * coef + sum);
}

inline void StoreLastTerm(double& result, const double& sum, const double& value,
                          const double& coef) {
  result = static_cast<double>(static_cast<long double>(value) * coef + sum);
}

inline void StoreProduct(double& result, const double& value, const double& coef) {
  result = static_cast<double>(static_cast<long double>(value) * coef);
}

inline void StoreSum(double& result, const double& sum, const double& rightSide) {
  result = static_cast<double>(static_cast<long double>(sum) + rightSide);
}
#endif

// A sum completed by the right side. A right side of +0 or -0 changes only a zero sum (x + 0
// is x for every other x), so that add, one more rounded add on the chain from one summator
// to the next, is made only there. Every kernel that leaves out a zero right side's add
// settles a zero sum here; the rule's own sums of a zero right side also leave out their
// opening 0, so they recompute a zero sum in full first (SummateZeroRightSide).
inline double WithRightSide(double sum, double rightSide) {
  if (rightSide != 0 || sum == 0) [[unlikely]]
    sum = sum + rightSide;
  return sum;
}

// The chain of integrators of one run, as the inner loops see it.
struct Chain {
  double* __restrict value;
  double* __restrict prev;
  const double* __restrict coef;
  std::int32_t m;
  double period;
  double halfPeriod;
  double rightSide;
};

// Advances integrator j with input x by the method's rule.
template <bool kTrapezoid>
inline void Advance(const Chain& ch, std::int32_t j, const double& x) {
  if constexpr (kTrapezoid) {
    // x is read from where it lies: a copy would add a store and a load to every step's
    // chain through the summator.
    StoreTrapezoid(ch.value[j], ch.prev[j], x, ch.period, ch.halfPeriod);
    ch.prev[j] = x;
  } else {
    StoreRectangle(ch.value[j], x, ch.period);
  }
}

// The summator of the advanced chain: a sum that opens at 0, then the right side.
inline void Summate(const Chain& ch, double& summator) {
  double sum = 0;
  for (std::int32_t j = 0; j <= ch.m; ++j) StoreTerm(sum, ch.value[j], ch.coef[j]);
  StoreSum(summator, sum, ch.rightSide);
}

// The same where the right side is +0 or -0, with two adds and a rounded store fewer on
// the chain from one summator to the next: x + 0 is x for every x but -0, so a sum that
// leaves out the opening 0 and the right side differs from the full one at most in the
// sign of a zero. Where it comes out zero, the full sum decides.
inline void SummateZeroRightSide(const Chain& ch, double& summator) {
  StoreProduct(summator, ch.value[0], ch.coef[0]);
  for (std::int32_t j = 1; j <= ch.m; ++j) StoreTerm(summator, ch.value[j], ch.coef[j]);
  if (summator == 0) [[unlikely]]
    Summate(ch, summator);
}

// One step of the whole chain; the new summator replaces the one fed to the top.
// kZeroRightSide: the chain's right side is +0 or -0.
template <bool kTrapezoid, bool kZeroRightSide>
inline void Step(const Chain& ch, double& summator) {
  const std::int32_t m = ch.m;
  for (std::int32_t j = 0; j < m; ++j) Advance<kTrapezoid>(ch, j, ch.value[j + 1]);
  Advance<kTrapezoid>(ch, m, summator);
  if constexpr (kZeroRightSide) {
    SummateZeroRightSide(ch, summator);
  } else {
    Summate(ch, summator);
  }
}

// `count` steps of the chain as one wavefront: at time t, step s advances integrator
// t - 2s, so up to MaxLvl / 2 + 1 steps are under way at once and their summator sums,
// each a chain of dependent rounded adds, grow side by side. The work of one time does
// not depend on itself, and every integrator still sees exactly the inputs of the
// step-by-step order: integrator j + 1 has been advanced by step s - 1 one time earlier
// and by step s not yet, and integrator m of step s comes two times after the summator
// of step s - 1 is complete. record(s, y) is called for each step in order once its
// summator is known. Returns the first step whose summator is not finite, or count; the
// chain is then partly advanced beyond it. kZeroRightSide as for Step.
//
// Each time has three phases: "top", the oldest step under way reaches integrator m, feeds
// it the summator of the step before and completes its own; "middle", every other step
// under way advances its integrator t - 2s and adds that integrator's term to its sum;
// "open", at even times, a new step advances integrator 0 and opens its sum. For m = 4
// (integrator advanced by each step at each time, * where the step's summator completes):
//
//   time     0  1  2  3  4  5  6  7  8
//   step 0   0  1  2  3  4*
//   step 1         0  1  2  3  4*
//   step 2               0  1  2  3  4*
//
// Step 1's integrator 4 waits for step 0's summator (time 4) and advances at time 6.
template <bool kTrapezoid, bool kZeroRightSide, class Record>
inline std::int32_t AdvanceSegment(const Chain& ch, double& summator, std::int32_t count,
                                   Record&& record) {
  constexpr std::int32_t kRing = 512;  // more than the steps under way at once
  static_assert(kRing > kMaxOrder / 2 + 1);
  constexpr std::int32_t kMask = kRing - 1;
  double sum[kRing];
  double y[kRing];
  const std::int32_t m = ch.m;
  const double* const coef = ch.coef;
  double* const value = ch.value;

  const std::int32_t lastTime = m + 2 * (count - 1);
  for (std::int32_t t = 0; t <= lastTime; ++t) {
    std::int32_t s = t > m ? (t - m + 1) / 2 : 0;
    std::int32_t last = std::min(count - 1, t / 2);
    // Top.
    if (t - 2 * s == m) {
      double& stepSum = sum[s & kMask];
      Advance<kTrapezoid>(ch, m, summator);
      if constexpr (kZeroRightSide) {
        // The last term completes the summator; adding a zero right side changes only a
        // zero sum (-0 + +0 is +0), and that add is exact.
        StoreLastTerm(summator, stepSum, value[m], coef[m]);
        summator = WithRightSide(summator, ch.rightSide);
      } else {
        StoreTerm(stepSum, value[m], coef[m]);
        StoreSum(summator, stepSum, ch.rightSide);
      }
      if (!std::isfinite(summator)) return s;
      record(s, y[s & kMask]);
      ++s;
    }
    // Middle; the step that starts at this time, on integrator 0, opens its sum after it.
    const bool starts = t % 2 == 0 && t / 2 < count;
    if (starts) --last;
    for (; s <= last; ++s) {
      const std::int32_t j = t - 2 * s;
      Advance<kTrapezoid>(ch, j, value[j + 1]);
      StoreTerm(sum[s & kMask], value[j], coef[j]);
    }
    // Open.
    if (starts) {
      const std::int32_t first = (t / 2) & kMask;
      sum[first] = 0;
      Advance<kTrapezoid>(ch, 0, value[1]);
      StoreTerm(sum[first], value[0], coef[0]);
      y[first] = value[0];
    }
  }
  return count;
}

}  // namespace torvik::kernels
