// Every method on one run's equation, step and count: the run's own method repeats the run
// bit for bit, each method is analysed as itself, and a method that overflows says where.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analysis/method_comparison.h"
#include "engine/errors.h"
#include "engine/method.h"
#include "engine_fakes.h"

namespace torvik::analysis {
namespace {

using torvik::testing::FakeHost;
using torvik::testing::FakeRows;

// y'' = -4y - 0,5y', y(0) = 1: smooth and stable.
const FakeRows kDamped{{"0", "-4", "1"}, {"1", "-0,5", "0"}};
// y'' = -1000y - 1001y' (roots -1 and -1000): the explicit methods need h < 0,002 or so.
const FakeRows kStiff{{"0", "-1000", "1"}, {"1", "-1001", "0"}};

RunResult RunOf(const FakeRows& rows, Method method, const std::string& step, int steps,
                double summatorBefore = 0) {
  FakeHost host;
  host.method = static_cast<int>(method);
  host.step = step;
  host.stepCount = std::to_string(steps);
  host.autoReset = summatorBefore == 0;
  Integrator integrator(rows, host);
  integrator.State().Summator = summatorBefore;
  EXPECT_EQ(integrator.Calculate(), RunOutcome::Finished);
  return integrator.LastResult();
}

class ComparisonRepeatsTheRun : public ::testing::TestWithParam<Method> {};

TEST_P(ComparisonRepeatsTheRun, BitForBit) {
  const RunResult run = RunOf(kDamped, GetParam(), "0,01", 1000);
  const std::vector<MethodRun> runs = CompareMethods(run, {});
  ASSERT_EQ(runs.size(), kMethods.size());
  for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].method, kMethods[k].method);
  const MethodRun& same = runs[static_cast<std::size_t>(GetParam())];
  ASSERT_TRUE(same.result);
  EXPECT_EQ(same.result->ColumnPeak, run.ColumnPeak);
  EXPECT_EQ(same.result->YRange, run.YRange);
  EXPECT_EQ(same.result->StartSummator, run.StartSummator);
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, ComparisonRepeatsTheRun,
                         ::testing::Values(Method::Rectangle, Method::Trapezoid,
                                           Method::SemiImplicitEuler, Method::ImplicitTrapezoid,
                                           Method::RungeKutta4),
                         [](const auto& row) {
                           std::string name(Describe(row.param).name);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The rectangle rule keeps the summator a run found: the comparison starts from it too.
TEST(MethodComparison, RectangleRepeatsARunWithAKeptSummator) {
  const RunResult run = RunOf(kDamped, Method::Rectangle, "0,01", 1000, 0.75);
  ASSERT_EQ(run.StartSummator, 0.75);
  const std::vector<MethodRun> runs = CompareMethods(run, {});
  ASSERT_TRUE(runs[0].result);
  EXPECT_EQ(runs[0].result->ColumnPeak, run.ColumnPeak);
}

// Each row is analysed as its own method: orders 1, 1, 1, 2 and 4.
TEST(MethodComparison, EachMethodMeasuresItsOwnOrder) {
  const RunResult run = RunOf(kDamped, Method::Rectangle, "0,01", 1000);
  const std::vector<MethodRun> runs = CompareMethods(run, {.measureOrder = true});
  const double orders[] = {1, 1, 1, 2, 4};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    ASSERT_TRUE(runs[k].analysis.measuredOrder.order) << Describe(runs[k].method).name;
    EXPECT_NEAR(*runs[k].analysis.measuredOrder.order, orders[k], 0.2)
        << Describe(runs[k].method).name;
    EXPECT_TRUE(runs[k].analysis.error);
  }
}

// At h = 0,01 the explicit methods leave the double range; the implicit trapezoid follows
// the solution.
TEST(MethodComparison, AMethodThatOverflowsSaysWhere) {
  const RunResult run = RunOf(kStiff, Method::ImplicitTrapezoid, "0,01", 1000);
  const std::vector<MethodRun> runs = CompareMethods(run, {});
  for (const MethodRun& entry : runs) {
    SCOPED_TRACE(std::string(Describe(entry.method).name));
    if (entry.method == Method::ImplicitTrapezoid) {
      ASSERT_TRUE(entry.result);
      EXPECT_EQ(entry.analysis.stability.verdict, Verdict::Stable);
      continue;
    }
    EXPECT_FALSE(entry.result);
    ASSERT_TRUE(entry.failure);
    EXPECT_EQ(entry.failure->kind, FloatErrorKind::Overflow);
    EXPECT_GT(entry.failure->failedAtStep, 1);
    EXPECT_LT(entry.failure->failedAtStep, 1000);
    EXPECT_EQ(entry.analysis.stability.verdict, Verdict::ReduceStep);
    EXPECT_TRUE(entry.analysis.stability.largestStableStep);
  }
}

TEST(MethodComparison, NothingAboveTheOrderLimit) {
  const RunResult run = RunOf(kDamped, Method::Rectangle, "0,01", 10);
  EXPECT_EQ(CompareMethods(run, {.orderLimit = 1}).size(), 0u);
  EXPECT_EQ(CompareMethods(run, {.orderLimit = 2}).size(), kMethods.size());
}

}  // namespace
}  // namespace torvik::analysis
