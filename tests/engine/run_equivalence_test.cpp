// The run advances high orders several steps at a time and finds columns from boundaries
// computed once; this compares it bit for bit with the plain step-by-step formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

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
      if (!std::isfinite(summator)) throw FloatError::Overflow();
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

// A reproducible equation of the given order (MaxLvl + 1) whose solution stays in range
// over 10 time units: small coefficients, initial conditions and right side in [-1, 1].
FakeRows MakeEquation(int order, std::uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 24) * 2 - 1;
  };
  FakeRows rows;
  for (int i = order - 1; i >= 0; --i) {
    rows.rows_.emplace_back(std::to_string(i), FormatGeneral(next() / order, ','),
                            FormatGeneral(next(), ','));
  }
  rows.rows_.emplace_back("-1", FormatGeneral(next(), ','), "0");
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

class RunEquivalenceTest : public ::testing::TestWithParam<std::tuple<int, int, std::int32_t>> {};

TEST_P(RunEquivalenceTest, SameBitsAsStepByStep) {
  const auto [method, order, steps] = GetParam();
  const FakeRows rows = MakeEquation(order, 12345u + order);
  FakeHost host;
  host.method = method;
  Integrator engine(rows, host);
  // A first run establishes a plot and leaves a summator; the compared run overlays it,
  // starting from that summator when the method allows.
  host.stepCount = "100";
  engine.Calculate();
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
  reference.Run();

  host.autoReset = false;
  host.displayMode = 1;
  host.stepCount = std::to_string(steps);
  host.onYield = [&] {
    double summator = engine.State().Summator;
    WindowDuringYield(host.yields, summator, host.displayMode);
    if (summator != engine.State().Summator) engine.Button1Click();
  };
  engine.Calculate();
  ExpectSameBits(engine.State(), reference.s);
}

INSTANTIATE_TEST_SUITE_P(
    OrdersAndCounts, RunEquivalenceTest,
    ::testing::Combine(::testing::Values(0, 1), ::testing::Values(1, 2, 3, 10, 17, 100, 700),
                       ::testing::Values(1, 988, 9999, 10000, 10001, 30007, 100000)));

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
