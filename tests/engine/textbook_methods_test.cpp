// The three textbook methods (semi-implicit Euler, implicit trapezoid, Runge-Kutta 4) as a
// run computes them, and the method table's refusal of what it does not know.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chain_step.h"
#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine_fakes.h"
#include "expect_throw_msg.h"

namespace torvik {
namespace {

using testing::FakeHost;
using testing::FakeRows;

constexpr int kSemiImplicit = 2;
constexpr int kImplicitTrapezoid = 3;
constexpr int kRungeKutta4 = 4;

const FakeRows kOscillator{{"0", "-1", "1"}, {"1", "0", "0"}};  // y'' = -y, y(0) = 1

class TextbookMethodTest : public ::testing::Test {
 protected:
  RunOutcome Run(int method, const std::string& period, const std::string& steps) {
    host.method = method;
    host.step = period;
    host.stepCount = steps;
    return engine.Calculate();
  }
  IntegrationState& state() { return engine.State(); }

  FakeRows rows = kOscillator;
  FakeHost host;
  Integrator engine{rows, host};
};

struct WorkedCase {
  const char* name;
  int method;
  const char* steps;
  double y, dy;
};

class TextbookWorkedValuesTest : public TextbookMethodTest,
                                 public ::testing::WithParamInterface<WorkedCase> {};

// y'' = -y at h = 0.5, worked by hand. Semi-implicit Euler: y' -= h y, then y += h y' (all
// dyadic, so exact). Implicit trapezoid: (1 - z^2, -2z) / (1 + z^2) with z = h/2, that is
// (15/17, -8/17). Runge-Kutta 4: (1 - h^2/2 + h^4/24, -(h - h^3/6)).
TEST_P(TextbookWorkedValuesTest, OscillatorAtHalfStep) {
  const WorkedCase& c = GetParam();
  ASSERT_EQ(Run(c.method, "0,5", c.steps), RunOutcome::Finished);
  EXPECT_DOUBLE_EQ(state().LvlValue[0], c.y);
  EXPECT_DOUBLE_EQ(state().LvlValue[1], c.dy);
  // The summator after the run is the sum of the values it ended with.
  EXPECT_EQ(state().Summator, -state().LvlValue[0] + 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, TextbookWorkedValuesTest,
    ::testing::Values(
        WorkedCase{"SemiImplicitOneStep", kSemiImplicit, "1", 0.75, -0.5},
        WorkedCase{"SemiImplicitTwoSteps", kSemiImplicit, "2", 0.3125, -0.875},
        WorkedCase{"SemiImplicitThreeSteps", kSemiImplicit, "3", -0.203125, -1.03125},
        WorkedCase{"ImplicitTrapezoidOneStep", kImplicitTrapezoid, "1", 15.0 / 17, -8.0 / 17},
        // Two steps: the rotation by the same angle twice, (161, -240) / 289.
        WorkedCase{"ImplicitTrapezoidTwoSteps", kImplicitTrapezoid, "2", 161.0 / 289, -240.0 / 289},
        WorkedCase{"RungeKutta4OneStep", kRungeKutta4, "1", 1 - 0.125 + 0.0625 / 24,
                   -(0.5 - 0.125 / 6)}),
    [](const auto& row) { return std::string(row.param.name); });

struct SlopeCase {
  const char* name;
  int method;
};

class TextbookSlopeTest : public TextbookMethodTest,
                          public ::testing::WithParamInterface<SlopeCase> {};

// y' = 5 from y(0) = 0: each method is exact on a constant slope and, starting from the
// initial state's summator, has no first step of 0 as the old rectangle rule does.
TEST_P(TextbookSlopeTest, RightSideOnlyIsExact) {
  rows.rows_ = {{"-1", "5", "0"}};
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(Run(GetParam().method, "0,5", std::to_string(k)), RunOutcome::Finished);
    EXPECT_EQ(state().LvlValue[0], 2.5 * k) << "after step " << k;
    EXPECT_EQ(state().Summator, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, TextbookSlopeTest,
                         ::testing::Values(SlopeCase{"SemiImplicit", kSemiImplicit},
                                           SlopeCase{"ImplicitTrapezoid", kImplicitTrapezoid},
                                           SlopeCase{"RungeKutta4", kRungeKutta4}),
                         [](const auto& row) { return std::string(row.param.name); });

class EveryTextbookMethodTest : public TextbookMethodTest,
                                public ::testing::WithParamInterface<SlopeCase> {};

// Neither reset reaches them: the automatic one off with a summator left over, and "Ручной
// сброс" at every yield, give the same bits as a plain run.
TEST_P(EveryTextbookMethodTest, ResetsDoNotChangeTheRun) {
  rows.rows_ = {{"0", "-4", "1"}, {"1", "-0,5", "0"}, {"-1", "0,25", "0"}};
  ASSERT_EQ(Run(GetParam().method, "0,001", "25000"), RunOutcome::Finished);
  const IntegrationState plain = state();
  host.autoReset = false;
  state().Summator = 1e3;
  int resets = 0;
  host.onYield = [&] {
    engine.Button1Click();
    ++resets;
  };
  ASSERT_EQ(Run(GetParam().method, "0,001", "25000"), RunOutcome::Finished);
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(std::memcmp(state().LvlValue.data(), plain.LvlValue.data(), 2 * sizeof(double)), 0);
  EXPECT_EQ(
      std::memcmp(state().ColumnPeak.data(), plain.ColumnPeak.data(), sizeof plain.ColumnPeak), 0);
  EXPECT_EQ(engine.LastResult().StartSummator, -3.75);  // -4 * 1 + 0.25
}

// The run's steps are AdvanceChain's, bit for bit, across yields and with a right side: the
// analysis replays exactly what was drawn.
TEST_P(EveryTextbookMethodTest, RunIsAdvanceChainStepByStep) {
  rows.rows_ = {{"0", "-3", "1"},
                {"1", "-0,7", "0,5"},
                {"2", "-1,1", "-0,25"},
                {"3", "-0,2", "0"},
                {"-1", "0,125", "0"}};
  ASSERT_EQ(Run(GetParam().method, "0,01", "20001"), RunOutcome::Finished);
  const RunResult& run = engine.LastResult();
  std::vector<double> value(run.equation.Initial.begin(), run.equation.Initial.begin() + 4);
  std::vector<double> prev(4);
  ChainState chain{value, prev, 12345};  // not carried: a stale summator is ignored
  for (int i = 0; i < 20001; ++i) {
    AdvanceChain(run.method, run.equation.Coef, 3, 0.01, 0.125, chain);
  }
  EXPECT_EQ(std::memcmp(value.data(), state().LvlValue.data(), 4 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&chain.summator, &state().Summator, sizeof(double)), 0);
}

// A run that records its phase trajectory takes the step-by-step path of the run loop, the
// others a segment at a time: both give the same bits, and the phase points are the run's.
TEST_P(EveryTextbookMethodTest, RecordingThePhaseChangesNoBit) {
  rows.rows_ = {{"0", "-4", "1"}, {"1", "-0,5", "0"}, {"-1", "0,25", "0"}};
  ASSERT_EQ(Run(GetParam().method, "0,001", "24570"), RunOutcome::Finished);
  const IntegrationState plain = state();
  host.recordPhase = true;
  ASSERT_EQ(Run(GetParam().method, "0,001", "24570"), RunOutcome::Finished);
  EXPECT_EQ(std::memcmp(state().LvlValue.data(), plain.LvlValue.data(), 2 * sizeof(double)), 0);
  EXPECT_EQ(
      std::memcmp(state().ColumnPeak.data(), plain.ColumnPeak.data(), sizeof plain.ColumnPeak), 0);
  EXPECT_EQ(std::memcmp(&state().Summator, &plain.Summator, sizeof(double)), 0);
  const std::vector<PhasePoint>& phase = engine.LastResult().phase;
  ASSERT_FALSE(phase.empty());
  EXPECT_EQ(phase.front().y, 1);
  EXPECT_EQ(phase.back().step, 24570);  // every 6th step: 4095 intervals
  EXPECT_EQ(phase.back().y, plain.LvlValue[0]);
  EXPECT_EQ(phase.back().dy, plain.LvlValue[1]);
}

// y' = 100 y leaves the double range before t = 10, as for the old rules: no hand-over, the
// summator given back, and the failure told.
TEST_P(EveryTextbookMethodTest, OverflowStopsTheRun) {
  rows.rows_ = {{"0", "100", "1"}};
  host.autoReset = false;
  state().Summator = 7;
  EXPECT_THROW_MSG(Run(GetParam().method, "0,0001", "100000"), FloatError,
                   "Floating point overflow");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(state().HasPlot);
  EXPECT_EQ(state().Summator, 7);
  ASSERT_TRUE(engine.LastFailure().has_value());
  const FailedRun& failure = *engine.LastFailure();
  EXPECT_EQ(failure.kind, FloatErrorKind::Overflow);
  EXPECT_EQ(failure.method, MethodFromIndex(GetParam().method));
  // The step where AdvanceChain's values first leave the range.
  std::vector<double> value{1};
  std::vector<double> prev(1);
  ChainState chain{value, prev, 0};
  std::int64_t step = 0;
  while (std::isfinite(chain.summator) && step < 100000) {
    AdvanceChain(failure.method, failure.equation.Coef, 0, 0.0001, 0, chain);
    ++step;
  }
  EXPECT_EQ(failure.failedAtStep, step);
  EXPECT_GT(step, 70000);
}

INSTANTIATE_TEST_SUITE_P(Methods, EveryTextbookMethodTest,
                         ::testing::Values(SlopeCase{"SemiImplicit", kSemiImplicit},
                                           SlopeCase{"ImplicitTrapezoid", kImplicitTrapezoid},
                                           SlopeCase{"RungeKutta4", kRungeKutta4}),
                         [](const auto& row) { return std::string(row.param.name); });

// The same bits in every build: a run of each method on a damped oscillator with a right
// side, 1000 steps, pinned. A compiler that fused a multiply and an add, or a kernel that
// summed in another order, changes the last bits.
TEST_F(TextbookMethodTest, PinnedBitsAfterAThousandSteps) {
  rows.rows_ = {{"0", "-4", "1"}, {"1", "-0,5", "0"}, {"-1", "0,1", "0"}};
  struct Pinned {
    int method;
    double y, dy;
  };
  // The exact solution at t = 10 is y = 0.0771230410229..., y' = -0.135192941617...
  for (const Pinned& p : {Pinned{kSemiImplicit, 0x1.3186b9b891d0ep-4, -0x1.17dff72148dbp-3},
                          Pinned{kImplicitTrapezoid, 0x1.3c1ac6cf32fa8p-4, -0x1.14d4bf4e2733fp-3},
                          Pinned{kRungeKutta4, 0x1.3be55f42e1172p-4, -0x1.14e0097c08921p-3}}) {
    ASSERT_EQ(Run(p.method, "0,01", "1000"), RunOutcome::Finished);
    EXPECT_EQ(state().LvlValue[0], p.y) << p.method << " " << std::hexfloat << state().LvlValue[0];
    EXPECT_EQ(state().LvlValue[1], p.dy) << p.method << " " << std::hexfloat << state().LvlValue[1];
  }
}

// The implicit trapezoid's scalar solve divides by 1 - h/2 a on y' = a y; at a = 2/h it is
// 0, and from y(0) = 0 the step is 0 / 0.
TEST_F(TextbookMethodTest, ZeroOverZeroIsAnInvalidOperation) {
  rows.rows_ = {{"0", "2", "0"}};
  EXPECT_THROW_MSG(Run(kImplicitTrapezoid, "1", "5"), FloatError,
                   "Invalid floating point operation");
  ASSERT_TRUE(engine.LastFailure().has_value());
  EXPECT_EQ(engine.LastFailure()->kind, FloatErrorKind::InvalidOperation);
  EXPECT_EQ(engine.LastFailure()->failedAtStep, 1);
  EXPECT_TRUE(host.calls.empty());
}

// What the table does not know is refused before anything is read or changed.
TEST_F(TextbookMethodTest, UnknownMethodIndexIsRefused) {
  for (const int index : {-1, 5, 100}) {
    host.messages.clear();
    state().Summator = 3;
    state().MaxLvl = -1;
    EXPECT_EQ(Run(index, "0,5", "3"), RunOutcome::Refused) << index;
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string(kUnknownMethodMessage)});
    EXPECT_EQ(state().MaxLvl, -1);
    EXPECT_EQ(state().Summator, 3);
    EXPECT_TRUE(host.calls.empty());
  }
}

TEST(MethodTable, NamesAndIndicesRoundTrip) {
  for (std::size_t i = 0; i < kMethods.size(); ++i) {
    const MethodInfo& info = kMethods[i];
    EXPECT_EQ(MethodFromIndex(static_cast<int>(i)), info.method);
    EXPECT_EQ(MethodFromName(info.name), info.method);
    EXPECT_EQ(&Describe(info.method), &info);
    EXPECT_EQ(info.toolTip.find('\n'), std::string_view::npos);
  }
  for (const std::string_view unknown : {"", "Rectangle", "rk", "rk4 ", "implicit_trapezoid"}) {
    EXPECT_FALSE(MethodFromName(unknown).has_value()) << unknown;
  }
  EXPECT_EQ(MethodNames("|"), "rectangle|trapezoid|semi-implicit|implicit-trapezoid|rk4");
}

}  // namespace
}  // namespace torvik
