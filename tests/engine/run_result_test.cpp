// The run's one-way result: it carries enough to replay the run bit for bit through the
// public one-step update, a phase trajectory only when asked, progress at the yields, and
// it is published only by a run that finishes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "case_name.h"
#include "engine/chain_step.h"
#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine_fakes.h"

namespace torvik {
namespace {

using testing::FakeHost;
using testing::FakeRows;

// Comparing bytes tells -0 from +0, which == would not.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The run again from its result alone: the chain as the load left it, then AdvanceChain
// step by step. Returns y after every step.
std::vector<double> Replay(const RunResult& r, ChainState& chain, std::vector<double>& value,
                           std::vector<double>& prev) {
  const std::int32_t m = r.equation.MaxLvl;
  // Both vectors get their final size before chain is built on them. AdvanceChain changes value
  // through chain, so the caller must keep the vectors alive and must not resize them while chain
  // is in use.
  value.assign(r.equation.Initial.begin(), r.equation.Initial.begin() + m + 1);
  prev.assign(static_cast<std::size_t>(m) + 1, 0.0);
  // The input of integrator i is the value of order i + 1, so its remembered input starts as that
  // order's initial value. The top integrator is fed by the summator, and its entry stays 0.
  for (std::int32_t i = 0; i < m; ++i) prev[static_cast<std::size_t>(i)] = value[i + 1];
  chain = {value, prev, r.StartSummator};
  std::vector<double> ys;
  for (std::int32_t k = 0; k < r.StepCount; ++k) {
    AdvanceChain(r.method, r.equation.Coef, m, r.Period, r.equation.RightSide, chain);
    ys.push_back(value[0]);
  }
  return ys;
}

// With autoReset false the second run starts from the summator the first one left, so a replay
// that ignored StartSummator would differ.
struct ReplayCase {
  const char* name;
  std::vector<testing::Row> rows;
  int method;
  bool autoReset;
};

class RunReplayTest : public ::testing::TestWithParam<ReplayCase> {};

// Orders 1 and 2 run step by step, order 4 and up through the wavefront: the replay must
// give the same bits either way, with and without a right side and a kept summator.
TEST_P(RunReplayTest, ResultReplaysTheRunBitForBit) {
  const ReplayCase& c = GetParam();
  FakeRows rows;
  rows.rows_ = c.rows;
  FakeHost host;
  host.method = c.method;
  host.autoReset = c.autoReset;
  host.step = "0,01";
  host.stepCount = "3000";
  Integrator engine(rows, host);
  ASSERT_EQ(engine.Calculate(), RunOutcome::Finished);  // leaves a summator for the next run
  ASSERT_EQ(engine.Calculate(), RunOutcome::Finished);
  const RunResult& r = engine.LastResult();
  ChainState chain;
  std::vector<double> value, prev;
  const std::vector<double> ys = Replay(r, chain, value, prev);
  const IntegrationState& s = engine.State();
  for (std::int32_t i = 0; i <= r.equation.MaxLvl; ++i)
    ASSERT_TRUE(SameBits(value[static_cast<std::size_t>(i)], s.LvlValue[i])) << i;
  EXPECT_TRUE(SameBits(chain.summator, s.Summator));
  // The envelope of the replayed steps is the run's.
  std::array<double, kLevelCount> peak{};
  // Steps count from 1 but ys from 0, hence ys[k - 1]. The strict comparison keeps the earlier of
  // two equal magnitudes, and the stored peak keeps its sign.
  for (std::int32_t k = 1; k <= r.StepCount; ++k) {
    double& p = peak[ColumnIndex(k, r.StepCount, r.Width)];
    if (std::fabs(p) < std::fabs(ys[k - 1])) p = ys[k - 1];
  }
  // Column 0 is left out. ReferenceRun, too, clears only from column 1 when a run starts, so
  // column 0 may still hold an earlier peak there.
  for (int col = 1; col <= r.Width; ++col)
    ASSERT_TRUE(SameBits(peak[col], r.ColumnPeak[col])) << col;
}

// A row is order, coefficient and initial value, and order -1 carries the right side. The
// oscillator is y'' = -y with y = 1 and y' = 0 at the start; FirstOrderWithRightSide is y' = -2y +
// 4 from 0.
INSTANTIATE_TEST_SUITE_P(
    Equations, RunReplayTest,
    ::testing::Values(
        ReplayCase{"OscillatorRectangle", {{"0", "-1", "1"}, {"1", "0", "0"}}, 0, true},
        ReplayCase{
            "OscillatorRectangleKeptSummator", {{"0", "-1", "1"}, {"1", "0", "0"}}, 0, false},
        ReplayCase{"OscillatorTrapezoid", {{"0", "-1", "1"}, {"1", "0", "0"}}, 1, true},
        ReplayCase{"FirstOrderWithRightSide", {{"0", "-2", "0"}, {"-1", "4", "0"}}, 0, false},
        ReplayCase{"FourthOrderRectangle",
                   {{"0", "-1", "1"},
                    {"1", "-4", "0"},
                    {"2", "-6", "0,5"},
                    {"3", "-4", "0"},
                    {"-1", "0,25", "0"}},
                   0,
                   false},
        ReplayCase{"FourthOrderTrapezoid",
                   {{"0", "-1", "1"}, {"1", "-4", "0"}, {"2", "-6", "0,5"}, {"3", "-4", "0"}},
                   1,
                   true}),
    torvik::test::CaseName());

TEST(RunPhaseTest, RecordedOnlyWhenAskedAndEqualToTheSteps) {
  for (const int order : {1, 4}) {
    FakeRows rows;
    for (int i = 0; i < order; ++i) rows.rows_.emplace_back(std::to_string(i), "-1", "1");
    FakeHost host;
    host.step = "0,001";
    host.stepCount = "10000";
    Integrator engine(rows, host);
    engine.Calculate();
    EXPECT_TRUE(engine.LastResult().phase.empty());
    // This is a copy, because the second run overwrites the engine's state.
    const IntegrationState plain = engine.State();

    host.recordPhase = true;
    engine.Calculate();
    const RunResult& r = engine.LastResult();
    // Recording changes nothing of the run.
    EXPECT_EQ(engine.State().LvlValue, plain.LvlValue);
    EXPECT_EQ(r.ColumnPeak, plain.ColumnPeak);

    const std::int64_t stride = PhaseStride(r.StepCount);
    ASSERT_EQ(stride, 3);
    // The extra point is the start, before any step. For 10000 steps and a stride of 3 that makes
    // 3333 + 1 = 3334 points, the last at step 9999; step 10000 is not recorded.
    ASSERT_EQ(r.phase.size(), static_cast<std::size_t>(r.StepCount / stride + 1));
    EXPECT_EQ(r.phase.front().step, 0);
    EXPECT_EQ(r.phase.front().y, 1);
    ChainState chain;
    std::vector<double> value, prev;
    value.assign(r.equation.Initial.begin(), r.equation.Initial.begin() + order);
    // Unlike in Replay, these stay zero. The rectangle formula does not read them, but a trapezoid
    // run of order 4 would need the next order's initial values here.
    prev.assign(static_cast<std::size_t>(order), 0.0);
    chain = {value, prev, r.StartSummator};
    // Point 0 was checked above, so the recorded steps start at index 1.
    std::size_t next = 1;
    for (std::int64_t k = 1; k <= r.StepCount; ++k) {
      // The right side is 0 because the equation has no row of order -1.
      AdvanceChain(r.method, r.equation.Coef, order - 1, r.Period, 0, chain);
      if (k % stride != 0) continue;
      ASSERT_LT(next, r.phase.size());
      const PhasePoint& p = r.phase[next++];
      ASSERT_EQ(p.step, k);
      ASSERT_TRUE(SameBits(p.y, value[0]));
      // y' is the next integrator, or the summator itself for a first-order equation.
      ASSERT_TRUE(SameBits(p.dy, order > 1 ? value[1] : chain.summator)) << k;
    }
  }
}

TEST(PhaseStrideTest, KeepsAtMostTheLimit) {
  for (const std::int64_t n : {0LL, 1LL, 4095LL, 4096LL, 100000LL, 2147483647LL}) {
    const std::int64_t stride = PhaseStride(n);
    EXPECT_GE(stride, 1);
    EXPECT_LE(n / stride + 1, kPhasePointLimit) << n;
  }
  // With the start included, 4095 steps at stride 1 make 4096 points. One step more would make
  // 4097, so the stride becomes 2 and leaves 2049.
  EXPECT_EQ(PhaseStride(4095), 1);
  EXPECT_EQ(PhaseStride(4096), 2);
}

TEST(RunProgressTest, ReportedAtEveryYield) {
  FakeRows rows{{"0", "-1", "1"}};
  FakeHost host;
  host.stepCount = "25000";
  Integrator engine(rows, host);
  engine.Calculate();
  using P = std::pair<std::int64_t, std::int64_t>;
  // The end of the run is not a yield, so there is no entry for step 25000.
  EXPECT_EQ(host.progress, (std::vector<P>{{10000, 25000}, {20000, 25000}}));
}

// The engine is declared last, so it is built after the rows and host it works on and destroyed
// before them. The tests change both between runs, and the engine sees the changes.
class StoppedRunTest : public ::testing::Test {
 protected:
  StoppedRunTest() : engine(rows, host) {}
  FakeRows rows{{"0", "-1", "1"}, {"1", "0", "0"}};
  FakeHost host;
  Integrator engine;
};

TEST_F(StoppedRunTest, StopAtAYieldEndsWithoutHandOverAndKeepsTheLastResult) {
  host.stepCount = "100";
  engine.BitBtn1Click();
  const RunResult first = engine.LastResult();
  // Drops what the first run recorded, so that the checks below speak of the stopped run alone.
  host.calls.clear();
  host.statuses.clear();
  host.stepCount = "100000";
  host.onYield = [&] { host.closing = true; };
  engine.BitBtn1Click();
  EXPECT_TRUE(host.calls.empty());
  // The first run's 100 steps never reach a yield, and the second stops at its first one instead
  // of going through all ten.
  EXPECT_EQ(host.yields, 1);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Интегрирование...", "Прервано"}));
  EXPECT_EQ(engine.LastResult().StepCount, 100);
  EXPECT_EQ(engine.LastResult().ColumnPeak, first.ColumnPeak);
  EXPECT_FALSE(engine.Running());
}

TEST_F(StoppedRunTest, OverflowKeepsTheLastResult) {
  host.stepCount = "100";
  engine.Calculate();
  // By the rectangle formula, y' = 100y at step 0,01 doubles y with nearly every step, so the
  // range is exceeded after about a thousand steps, before the first yield at 10000.
  rows.rows_ = {{"0", "100", "1"}};
  host.stepCount = "100000";
  host.step = "0,01";
  EXPECT_THROW(engine.Calculate(), FloatError);
  EXPECT_EQ(engine.LastResult().StepCount, 100);
  // The failed run had loaded a coefficient of 100, so -1 shows that the equation in the result
  // was not replaced either.
  EXPECT_EQ(engine.LastResult().equation.Coef[0], -1);
}

}  // namespace
}  // namespace torvik
