// The run advances high orders several steps at a time, finds columns from boundaries
// computed once and shortens the summator where the right side is a zero; this compares it
// bit for bit with the plain step-by-step formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine/numbers.h"
#include "engine_fakes.h"
#include "expect_throw_msg.h"

namespace torvik {
namespace {

using testing::FakeHost;
using testing::FakeRows;

// The run as written out step by step, on a copy of the state.
struct ReferenceRun {
  IntegrationState s;
  bool trapezoid = false;
  int width = 494;
  int displayMode = 0;

  // What the window does at the k-th yield (k from 1).
  void (*onYield)(ReferenceRun&, int) = nullptr;

  void Run() {
    // A run that fails gives the summator back as it found it.
    const double summatorBefore = s.Summator;
    for (int c = 1; c <= kClearedColumns; ++c) s.ColumnPeak[c] = 0;
    if (displayMode == 0) {
      s.YRange = 0;
      s.HasPlot = false;
    }
    if (trapezoid) s.Summator = 0;
    const int m = s.MaxLvl;
    const long double h = s.Period, half = s.HalfPeriod;
    int yields = 0;
    for (std::int32_t i = 1; i <= s.StepCount; ++i) {
      for (int j = 0; j <= m; ++j) {
        const double x = j < m ? s.LvlValue[j + 1] : s.Summator;
        if (trapezoid) {
          const double memory = s.LvlPrev[j];
          s.LvlValue[j] = static_cast<double>((memory * h + s.LvlValue[j]) +
                                              (static_cast<long double>(x) - memory) * half);
          s.LvlPrev[j] = x;
        } else {
          s.LvlValue[j] = static_cast<double>(x * h + s.LvlValue[j]);
        }
      }
      double sum = 0;
      for (int j = 0; j <= m; ++j) {
        sum = static_cast<double>(static_cast<long double>(s.LvlValue[j]) * s.LvlCoef[j] + sum);
      }
      const double summator = static_cast<double>(static_cast<long double>(sum) + s.RightSide);
      if (!std::isfinite(summator)) {
        s.Summator = summatorBefore;
        throw FloatError::Overflow();
      }
      s.Summator = summator;
      const auto c =
          static_cast<int>(std::nearbyintl(static_cast<long double>(i) / s.StepCount * width));
      const double y = s.LvlValue[0];
      if (std::fabs(s.ColumnPeak[c]) < std::fabs(y)) s.ColumnPeak[c] = y;
      if ((displayMode == 0 || !s.HasPlot || s.YRange == 0) && std::fabs(y) > std::fabs(s.YRange)) {
        s.YRange = y;
      }
      if (i % kYieldInterval == 0 && onYield) onYield(*this, ++yields);
    }
    s.HasPlot = true;
  }
};

// Whether an equation has an order -1 row, and what it holds.
enum class RightSide { None, MinusZero, Random };

// A reproducible equation of the given order (MaxLvl + 1) whose solution stays in range
// over 10 time units: small coefficients, initial conditions and right side in [-1, 1].
FakeRows MakeEquation(int order, std::uint32_t seed, RightSide rightSide = RightSide::Random) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 24) * 2 - 1;
  };
  FakeRows rows;
  for (int i = order - 1; i >= 0; --i) {
    rows.rows_.emplace_back(std::to_string(i), FormatGeneral(next() / order, ','),
                            FormatGeneral(next(), ','));
  }
  const double right = next();
  if (rightSide == RightSide::Random) rows.rows_.emplace_back("-1", FormatGeneral(right, ','), "0");
  if (rightSide == RightSide::MinusZero) rows.rows_.emplace_back("-1", "-0", "0");
  return rows;
}

void ExpectSameBits(const IntegrationState& actual, const IntegrationState& expected) {
  const int m = expected.MaxLvl;
  ASSERT_EQ(actual.MaxLvl, m);
  EXPECT_EQ(std::memcmp(actual.LvlValue.data(), expected.LvlValue.data(), (m + 1) * 8), 0);
  EXPECT_EQ(std::memcmp(actual.LvlPrev.data(), expected.LvlPrev.data(), (m + 1) * 8), 0);
  EXPECT_EQ(
      std::memcmp(actual.ColumnPeak.data(), expected.ColumnPeak.data(), sizeof expected.ColumnPeak),
      0);
  EXPECT_EQ(std::memcmp(&actual.Summator, &expected.Summator, 8), 0);
  EXPECT_EQ(std::memcmp(&actual.YRange, &expected.YRange, 8), 0);
  EXPECT_EQ(actual.HasPlot, expected.HasPlot);
  for (int j = 0; j <= m; ++j) {
    if (actual.LvlValue[j] != expected.LvlValue[j]) {
      ADD_FAILURE() << "first difference at order " << j << ": " << actual.LvlValue[j]
                    << " != " << expected.LvlValue[j];
      break;
    }
  }
}

// The yields of the compared run: a manual reset at the first, Redraw mode from the
// second, Overlay again from the third.
void WindowDuringYield(int yield, double& summator, int& displayMode) {
  if (yield == 1) summator = 0;
  if (yield == 2) displayMode = 0;
  if (yield == 3) displayMode = 1;
}

// The run of `rows` compared with the reference: a first run establishes a plot and leaves
// a summator; the compared run overlays it, starting from that summator when the method
// allows, with the window acting at its yields. A run that overflows must stop at the same
// step with the same state.
void ExpectSameBitsAsStepByStep(const FakeRows& rows, int method, std::int32_t steps,
                                const std::string& step = "0,0001") {
  FakeHost host;
  host.method = method;
  host.step = step;
  Integrator engine(rows, host);
  host.stepCount = "100";
  try {
    engine.Calculate();
  } catch (const FloatError&) {
    return;  // no plot to overlay; the overflow test covers stopping
  }
  ASSERT_TRUE(engine.State().HasPlot);

  ReferenceRun reference;
  reference.s = engine.State();
  reference.trapezoid = method != 0;
  reference.displayMode = 1;
  {
    FakeHost loaderHost;
    Integrator loader(rows, loaderHost);
    ASSERT_TRUE(loader.LoadEquation());
    const IntegrationState& loaded = loader.State();
    reference.s.MaxLvl = loaded.MaxLvl;
    reference.s.LvlValue = loaded.LvlValue;
    reference.s.LvlCoef = loaded.LvlCoef;
    reference.s.LvlPrev = loaded.LvlPrev;
    reference.s.RightSide = loaded.RightSide;
  }
  reference.s.Period = StrToFloat(host.step, ',');
  reference.s.HalfPeriod = reference.s.Period / 2;
  reference.s.StepCount = steps;
  reference.onYield = [](ReferenceRun& r, int yield) {
    WindowDuringYield(yield, r.s.Summator, r.displayMode);
  };
  bool referenceOverflowed = false;
  try {
    reference.Run();
  } catch (const FloatError&) {
    referenceOverflowed = true;
  }

  host.autoReset = false;
  host.displayMode = 1;
  host.stepCount = std::to_string(steps);
  host.onYield = [&] {
    double summator = engine.State().Summator;
    WindowDuringYield(host.yields, summator, host.displayMode);
    // Compared as bits: a summator of -0 is reset to +0 too.
    if (std::memcmp(&summator, &engine.State().Summator, sizeof summator) != 0)
      engine.Button1Click();
  };
  bool overflowed = false;
  try {
    engine.Calculate();
  } catch (const FloatError&) {
    overflowed = true;
  }
  EXPECT_EQ(overflowed, referenceOverflowed);
  ExpectSameBits(engine.State(), reference.s);
}

class RunEquivalenceTest
    : public ::testing::TestWithParam<std::tuple<int, int, std::int32_t, RightSide>> {};

TEST_P(RunEquivalenceTest, SameBitsAsStepByStep) {
  const auto [method, order, steps, rightSide] = GetParam();
  ExpectSameBitsAsStepByStep(MakeEquation(order, 12345u + order, rightSide), method, steps);
}

INSTANTIATE_TEST_SUITE_P(
    OrdersAndCounts, RunEquivalenceTest,
    ::testing::Combine(::testing::Values(0, 1), ::testing::Values(1, 2, 3, 10, 17, 100, 700),
                       ::testing::Values(1, 988, 9999, 10000, 10001, 30007, 100000),
                       ::testing::Values(RightSide::None, RightSide::MinusZero,
                                         RightSide::Random)));

// Equations whose sums come out as +0 or -0, or pass through denormals, where a summator
// that leaves out its zeros could differ in the sign of a zero.
struct ZeroCase {
  const char* name;
  std::vector<testing::Row> rows;
  std::string step = "0,0001";
};

void PrintTo(const ZeroCase& c, std::ostream* os) {
  *os << c.name;
}

class RunSignedZeroTest : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(RunSignedZeroTest, SameBitsAsStepByStep) {
  FakeRows rows;
  rows.rows_ = GetParam().rows;
  for (const int method : {0, 1}) {
    for (const std::int32_t steps : {1, 3000, 10001}) {
      SCOPED_TRACE(::testing::Message() << "method " << method << ", " << steps << " steps");
      ExpectSameBitsAsStepByStep(rows, method, steps, GetParam().step);
    }
  }
}

// "x" stands for a row of every order up to the highest with the same texts.
std::vector<testing::Row> Orders(int order, const std::string& coefficient,
                                 const std::string& initial, std::vector<testing::Row> more = {}) {
  std::vector<testing::Row> rows;
  for (int i = 0; i < order; ++i) rows.emplace_back(std::to_string(i), coefficient, initial);
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Zeros, RunSignedZeroTest,
    ::testing::Values(
        // Every product -0: the full sum is +0, the sum without its opening 0 is -0.
        ZeroCase{"ZeroStateNegativeCoefficientsOrder1", Orders(1, "-1", "0")},
        ZeroCase{"ZeroStateNegativeCoefficientsOrder2", Orders(2, "-1", "0")},
        ZeroCase{"ZeroStateNegativeCoefficientsOrder5", Orders(5, "-1", "0")},
        ZeroCase{"ZeroStateMinusZeroRightSideOrder1", Orders(1, "-1", "0", {{"-1", "-0", "0"}})},
        ZeroCase{"ZeroStateMinusZeroRightSideOrder2", Orders(2, "-1", "0", {{"-1", "-0", "0"}})},
        ZeroCase{"ZeroStateMinusZeroRightSideOrder4", Orders(4, "-1", "0", {{"-1", "-0", "0"}})},
        ZeroCase{"MinusZeroStatePositiveCoefficientsOrder2", Orders(2, "1", "-0")},
        ZeroCase{"MinusZeroStateMinusZeroRightSideOrder3",
                 Orders(3, "1", "-0", {{"-1", "-0", "0"}})},
        ZeroCase{"ZeroCoefficientsOrder2", Orders(2, "0", "1")},
        ZeroCase{"MinusZeroCoefficientsOrder3", Orders(3, "-0", "1", {{"-1", "-0", "0"}})},
        // Products that round to -0 from below the double range: the full sum is -0 too,
        // and a right side of +0 makes it +0, one of -0 keeps it.
        ZeroCase{"ProductRoundsToMinusZeroOrder1", Orders(1, "1E-200", "-1E-200")},
        ZeroCase{"ProductRoundsToMinusZeroMinusZeroRightSideOrder1",
                 Orders(1, "1E-200", "-1E-200", {{"-1", "-0", "0"}})},
        ZeroCase{"ProductRoundsToMinusZeroMinusZeroRightSideOrder2",
                 Orders(2, "1E-200", "-1E-200", {{"-1", "-0", "0"}})},
        ZeroCase{"ProductRoundsToMinusZeroOrder3", Orders(3, "-1E-200", "1E-200")},
        // Sums that are denormal, and a decay through the denormals to zero with the
        // sign alternating.
        ZeroCase{"DenormalProductsOrder1", Orders(1, "-1E-150", "1E-160")},
        ZeroCase{"DenormalProductsOrder2", Orders(2, "1E-150", "-1E-160")},
        ZeroCase{"DenormalProductsOrder4", Orders(4, "-1E-150", "1E-160", {{"-1", "-0", "0"}})},
        ZeroCase{"DecayThroughDenormalsOrder1", Orders(1, "-15000", "1E-300")},
        ZeroCase{"DecayThroughDenormalsMinusZeroRightSideOrder1",
                 Orders(1, "-15000", "-1E-300", {{"-1", "-0", "0"}})},
        ZeroCase{
            "DecayThroughDenormalsOrder2", {{"0", "-1", "1E-300"}, {"1", "-2", "-1E-300"}}, "0,5"},
        ZeroCase{"DecayThroughDenormalsOrder3",
                 {{"0", "-0,2", "1E-300"}, {"1", "-1", "-1E-300"}, {"2", "-1", "0"}},
                 "0,5"},
        // A right side below the double range reads as +0.
        ZeroCase{"RightSideUnderflowsToZeroOrder2", Orders(2, "-1", "0", {{"-1", "1E-400", "0"}})}),
    torvik::test::CaseName());

// Random equations of orders 1 to 12 mixing zeros of both signs, tiny and ordinary
// values, with and without a right side.
TEST(RunRandomEquationTest, SameBitsAsStepByStep) {
  std::mt19937 random(10);
  const std::vector<std::string> coefficients = {
      "0", "-0", "1", "-1", "-0,5", "1E-200", "-1E-200", "1E-160", "-3E-170", "-15000"};
  const std::vector<std::string> initials = {"0",      "-0",      "1",      "-1",
                                             "1E-200", "-1E-200", "1E-310", "-5E-324"};
  const std::vector<std::string> rightSides = {"0", "-0", "1E-310", "-1E-200", "0,25"};
  const auto pick = [&random](const std::vector<std::string>& texts) {
    return texts[random() % texts.size()];
  };
  for (int e = 0; e < 2000; ++e) {
    FakeRows rows;
    const int order = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < order; ++i) {
      const bool ordinary = random() % 4 == 0;
      rows.rows_.emplace_back(
          std::to_string(i),
          ordinary ? FormatGeneral(std::ldexp(1.0, -static_cast<int>(random() % 8)) - 0.3, ',')
                   : pick(coefficients),
          pick(initials));
    }
    if (random() % 2 == 0) rows.rows_.emplace_back("-1", pick(rightSides), "0");
    SCOPED_TRACE(::testing::Message() << "equation " << e << ", order " << order);
    ExpectSameBitsAsStepByStep(rows, static_cast<int>(random() % 2), 300);
    if (HasFailure()) break;
  }
}

TEST(RunEquivalenceOverflowTest, StopsAtTheSameStepWithTheSameState) {
  for (const int method : {0, 1}) {
    // y^(99) = 2e5 y^(98) + ...: grows out of the double range within a few thousand
    // steps, in the middle of a block of steps advanced together.
    FakeRows rows = MakeEquation(100, 777u);
    rows.rows_[0] = {"99", "2E5", "1"};
    FakeHost host;
    host.method = method;
    host.stepCount = "20000";
    Integrator engine(rows, host);
    ASSERT_TRUE(engine.LoadEquation());
    ReferenceRun reference;
    reference.s = engine.State();
    reference.trapezoid = method != 0;
    reference.s.Period = 0.0001;
    reference.s.HalfPeriod = 0.00005;
    reference.s.StepCount = 20000;
    EXPECT_THROW(reference.Run(), FloatError);
    EXPECT_THROW_MSG(engine.Calculate(), FloatError, "Floating point overflow");
    ExpectSameBits(engine.State(), reference.s);
    EXPECT_TRUE(host.calls.empty());
  }
}

}  // namespace
}  // namespace torvik
