// The exact envelope and phase trajectory against closed forms, the trust check, sampling
// of long runs and the outcomes for inputs that cannot be solved.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis_fixtures.h"
#include "analysis_texts/analysis_texts.h"
#include "case_name.h"
#include "engine/integrator.h"

namespace torvik::analysis {
namespace {

using testing::EnvelopeOf;
using testing::Equation;
using testing::RelativeDifference;
using Function = std::function<long double(long double)>;

// Checks SolveExactly against formulas evaluated in long double. A case pairs an equation and a
// run with functions for y and y'. EnvelopeOf turns y into a reference envelope, and phase points
// are compared one by one at their own times. Further tests cover values near the ends of the
// double range, a run long enough to be sampled, and inputs that must yield a status or reason
// with empty results. Solver and reference must share this width, because it decides which column
// a step falls in.
constexpr int kWidth = 494;

// The functions y and dy must solve equation from its own initial values; nothing here checks
// that, so change them together.
struct ClosedForm {
  const char* name;
  LoadedEquation equation;
  double period;
  std::int32_t steps;
  Function y;
  Function dy;
};

// y = sum of exp(-k t), k = 1..10: the equation is prod (D + k) y = 0.
LoadedEquation OrderTenEquation() {
  std::vector<long double> poly{1};  // coefficients of prod (x + k), lowest first
  // Multiplying by (x + k) adds k times each coefficient in place and the coefficient itself one
  // power higher: {1} becomes {1, 1}, then {2, 3, 1}.
  for (int k = 1; k <= 10; ++k) {
    std::vector<long double> next(poly.size() + 1);
    for (std::size_t i = 0; i < poly.size(); ++i) {
      next[i] += poly[i] * k;
      next[i + 1] += poly[i];
    }
    poly = next;
  }
  LoadedEquation equation;
  // The highest derivative on the right-hand side is the ninth, one below the order.
  equation.MaxLvl = 9;
  for (int i = 0; i < 10; ++i) {
    // The leading coefficient poly[10] is 1, so moving the other terms across gives y^(10) = -sum
    // poly[i] y^(i). The coefficients are integers adding up to 11! = 39916800, so double holds
    // them exactly.
    equation.Coef[i] = static_cast<double>(-poly[i]);
    // The i-th derivative of exp(-k t) at 0 is (-k)^i, so y(0) = 10 and y'(0) = -55.
    long double derivative = 0;
    for (int k = 1; k <= 10; ++k) derivative += std::pow(static_cast<long double>(-k), i);
    equation.Initial[i] = static_cast<double>(derivative);
  }
  return equation;
}

// Each differentiation multiplies a term by -k; derivative 0 leaves the plain sum.
long double SumOfExponentials(long double t, int derivative) {
  long double sum = 0;
  for (int k = 1; k <= 10; ++k)
    sum += std::pow(static_cast<long double>(-k), derivative) * std::exp(-k * t);
  return sum;
}

// The damped case y'' = -4y - 0.4y' has roots -0.2 +- i sqrt(4 - 0.2^2), hence 3.96.
const long double kOmega = std::sqrt(3.96L);

std::vector<ClosedForm> ClosedForms() {
  return {
      {"OscillatorCosine", Equation({-1, 0}, {1, 0}), 1e-3, 10000,
       [](long double t) { return std::cos(t); }, [](long double t) { return -std::sin(t); }},
      {"FirstOrderWithRightSide", Equation({-2}, {0}, 4), 1e-3, 5000,
       [](long double t) { return 2 - 2 * std::exp(-2 * t); },
       [](long double t) { return 4 * std::exp(-2 * t); }},
      {"DampedOscillator", Equation({-4, -0.4}, {1, 0}), 1e-3, 20000,
       [](long double t) {
         // The sine term makes y'(0) = 0: its slope 0.2 cancels the -0.2 from the decaying factor.
         return std::exp(-0.2L * t) * (std::cos(kOmega * t) + 0.2L / kOmega * std::sin(kOmega * t));
       },
       [](long double t) { return -std::exp(-0.2L * t) * (4 / kOmega) * std::sin(kOmega * t); }},
      {"TripleRootTSquaredExp", Equation({-1, -3, -3}, {0, 0, 2}), 1e-3, 15000,
       [](long double t) { return t * t * std::exp(-t); },
       [](long double t) { return (2 * t - t * t) * std::exp(-t); }},
      {"OrderTenKnownRoots", OrderTenEquation(), 1e-3, 10000,
       [](long double t) { return SumOfExponentials(t, 0); },
       [](long double t) { return SumOfExponentials(t, 1); }},
      {"RightSideOnly", Equation({0}, {0}, 5), 0.5, 4, [](long double t) { return 5 * t; },
       [](long double) { return 5.0L; }},
      {"Growth", Equation({1}, {1}), 1e-3, 5000, [](long double t) { return std::exp(t); },
       [](long double t) { return std::exp(t); }},
  };
}

class ExactClosedForm : public ::testing::TestWithParam<ClosedForm> {};

TEST_P(ExactClosedForm, EnvelopeAndPhaseMatchClosedForm) {
  const ClosedForm& c = GetParam();
  const ExactSolution exact = SolveExactly(c.equation, c.period, c.steps, kWidth);
  // Fatal, since the comparisons below mean nothing without a trusted solution; the message
  // carries the solver's own text.
  ASSERT_TRUE(exact.Trusted()) << analysis_texts::ExactText(exact, ',');
  EXPECT_FALSE(exact.sampled);
  EXPECT_LE(RelativeDifference(exact.envelope, EnvelopeOf(c.y, c.period, c.steps, kWidth), kWidth),
            1e-9);

  // One point for each whole stride in the run, plus one.
  ASSERT_EQ(exact.phase.size(), static_cast<std::size_t>(c.steps / PhaseStride(c.steps) + 1));
  double largest = 0;
  double difference = 0;
  for (const PhasePoint& point : exact.phase) {
    // Widened before multiplying, so that the time is not rounded to double first.
    const long double t = static_cast<long double>(point.step) * c.period;
    // One scale for the whole trajectory: a pointwise relative error would blow up where y or y'
    // crosses zero.
    largest = std::max({largest, std::fabs(point.y), std::fabs(point.dy)});
    difference = std::max({difference, static_cast<double>(std::fabs(point.y - c.y(t))),
                           static_cast<double>(std::fabs(point.dy - c.dy(t)))});
  }
  EXPECT_LE(difference, 1e-9 * largest);
}

// Sizes near the ends of the double range, where the solution itself is representable.
std::vector<ClosedForm> ExtremeClosedForms() {
  return {
      // Up to 2E300 at t = 2.
      {"RightSideNearTheTop", Equation({0}, {0}, 1e300), 1e-4, 20000,
       [](long double t) { return 1e300L * t; }, [](long double) { return 1e300L; }},
      {"SubnormalInitialValue", Equation({-1}, {1e-320}), 1e-3, 1000,
       [](long double t) { return 1e-320L * std::exp(-t); },
       [](long double t) { return -1e-320L * std::exp(-t); }},
  };
}

TEST(ExactSolution, ExtremeSizesAreSolved) {
  for (const ClosedForm& c : ExtremeClosedForms()) {
    SCOPED_TRACE(c.name);
    const ExactSolution exact = SolveExactly(c.equation, c.period, c.steps, kWidth);
    ASSERT_TRUE(exact.Trusted()) << analysis_texts::ExactText(exact, ',');
    const auto reference = EnvelopeOf(c.y, c.period, c.steps, kWidth);
    // A subnormal keeps fewer digits than a double: within two of its last bits (the
    // reference is rounded too) at its smallest, 1E-320 / e.
    const double lastBits = 2 * std::numeric_limits<double>::denorm_min() / (1e-320 / M_E);
    // 1E-320 / e is about 745 of the smallest subnormals, so two of them allow roughly 0.0027, far
    // more than the 1e-9.
    EXPECT_LE(RelativeDifference(exact.envelope, reference, kWidth), 1e-9 + lastBits);
  }
}

// y' = -10 y from 1E308: y stays a double, y'(0) = -1E309 does not.
TEST(ExactSolution, InfiniteDerivativeAtTheStartIsNotTrusted) {
  const ExactSolution exact = SolveExactly(Equation({-10}, {1e308}), 1e-3, 1000, kWidth);
  EXPECT_EQ(exact.status, ExactStatus::OutOfDoubleRange);
  // A phase point holds y' beside y, so even the starting point could not be stored with finite
  // values.
  EXPECT_TRUE(exact.phase.empty());
}

INSTANTIATE_TEST_SUITE_P(Analysis, ExactClosedForm, ::testing::ValuesIn(ClosedForms()),
                         torvik::test::CaseName());

// Above the every-step limit the steps are sampled evenly, at least kSamplesPerColumn in
// every drawn column, and the envelope stays within what the skipped steps can change.
TEST(ExactSolution, LongRunIsSampledWithEnoughStepsPerColumn) {
  const LoadedEquation oscillator = Equation({-1, 0}, {1, 0});
  // 2000000 steps of 5e-6 reach t = 10, with about 4048 steps to a column.
  const std::int32_t steps = 2000000;
  const double period = 5e-6;
  const ExactSolution exact = SolveExactly(oscillator, period, steps, kWidth);
  ASSERT_TRUE(exact.Trusted()) << analysis_texts::ExactText(exact, ',');
  EXPECT_TRUE(exact.sampled);
  EXPECT_GT(exact.stride, 1);
  // Drawn columns count from 1, so entry 0 stays unused and the minimum below skips it.
  std::vector<std::int64_t> perColumn(kWidth + 1);
  // A 64-bit counter lets the last increment pass steps without overflow.
  for (std::int64_t i = exact.stride; i <= steps; i += exact.stride)
    ++perColumn[static_cast<std::size_t>(ColumnIndex(static_cast<std::int32_t>(i), steps, kWidth))];
  EXPECT_GE(*std::min_element(perColumn.begin() + 1, perColumn.end()), kSamplesPerColumn);
  // |y'| <= 1: a skipped step differs from a sampled one by at most stride * h.
  const auto every = EnvelopeOf([](long double t) { return std::cos(t); }, period, steps, kWidth);
  EXPECT_LE(RelativeDifference(exact.envelope, every, kWidth),
            static_cast<double>(exact.stride) * period);
  // The phase trajectory is thinned by PhaseStride, not by the envelope's stride.
  EXPECT_EQ(exact.phase.size(), static_cast<std::size_t>(steps / PhaseStride(steps) + 1));
}

// No run, no figures: nothing to compare a run of no steps with.
TEST(ExactSolution, NoStepsGiveNoSolution) {
  // The equation and period are valid, so only the step count can cause the refusal.
  for (const std::int32_t steps : {0, -5}) {
    const ExactSolution exact = SolveExactly(Equation({-1, 0}, {0.5, 2}), 1e-4, steps, kWidth);
    EXPECT_EQ(exact.status, ExactStatus::NoSteps);
    EXPECT_EQ(exact.envelope, (std::array<double, kLevelCount>{}));
    EXPECT_TRUE(exact.phase.empty());
  }
}

// The reason is the whole text expected from ExactText, not a fragment of it.
struct Unsolvable {
  const char* name;
  LoadedEquation equation;
  double period;
  const char* reason;
};

class ExactUnavailable : public ::testing::TestWithParam<Unsolvable> {};

TEST_P(ExactUnavailable, ReasonAndNothingHandedOn) {
  const Unsolvable& c = GetParam();
  // The step count is common to all cases; with a period of 1e-4 it reaches t = 10.
  const ExactSolution exact = SolveExactly(c.equation, c.period, 100000, kWidth);
  EXPECT_FALSE(exact.Trusted());
  EXPECT_EQ(analysis_texts::ExactText(exact, ','), c.reason);
  // A value-initialised array is all zeros, so no partly computed column may remain after a
  // failure.
  EXPECT_EQ(exact.envelope, (std::array<double, kLevelCount>{}));
  EXPECT_TRUE(exact.phase.empty());
}

// The two order cases sit just outside the valid range of MaxLvl, 0 to kLevelCount - 1. In the
// last case the input is finite and the failure comes during the run: exp(100 t) passes the
// largest double, about e^709.8, near t = 7.1.
INSTANTIATE_TEST_SUITE_P(
    Analysis, ExactUnavailable,
    ::testing::Values(Unsolvable{"NotLoaded", LoadedEquation{.MaxLvl = -1}, 1e-4,
                                 "Точное решение недоступно: уравнение не загружено"},
                      Unsolvable{"OrderTooHigh", LoadedEquation{.MaxLvl = kLevelCount}, 1e-4,
                                 "Точное решение недоступно: уравнение не загружено"},
                      Unsolvable{"NotANumber", Equation({std::nan("")}, {1}), 1e-4,
                                 "Точное решение недоступно: значения вне диапазона чисел double"},
                      Unsolvable{"InfiniteStep", Equation({-1}, {1}), HUGE_VAL,
                                 "Точное решение недоступно: значения вне диапазона чисел double"},
                      // e^1000 at t = 10.
                      Unsolvable{"SolutionLeavesDoubleRange", Equation({100}, {1}), 1e-4,
                                 "Точное решение недоступно: значения вне диапазона чисел double"}),
    torvik::test::CaseName());

}  // namespace
}  // namespace torvik::analysis
