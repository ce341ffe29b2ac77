// The analysis of every method from the engine's own step: the measured order of each, the
// spectral radius of its one-step map against the closed forms, and the verdicts.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "analysis/analysis.h"
#include "analysis_fixtures.h"
#include "case_name.h"
#include "engine/integrator.h"
#include "engine_fakes.h"

namespace torvik::analysis {
namespace {

using testing::Equation;
using torvik::testing::FakeHost;
using torvik::testing::FakeRows;

struct OrderCase {
  const char* name;
  Method method;
  double order;
};

class MethodOrder : public ::testing::TestWithParam<OrderCase> {};

// y'' = -4y - 0.5y', y(0) = 1: smooth and stable at h = 0.01.
TEST_P(MethodOrder, MeasuredOnADampedOscillator) {
  const OrderCase& c = GetParam();
  const FakeRows rows{{"0", "-4", "1"}, {"1", "-0,5", "0"}};
  FakeHost host;
  host.step = "0,01";
  host.stepCount = "1000";
  host.method = static_cast<int>(c.method);
  Integrator integrator(rows, host);
  ASSERT_EQ(integrator.Calculate(), RunOutcome::Finished);
  ASSERT_EQ(integrator.LastResult().method, c.method);
  const RunAnalysis analysis = AnalyseRun(integrator.LastResult(), {.measureOrder = true});
  ASSERT_TRUE(analysis.measuredOrder);
  ASSERT_TRUE(analysis.measuredOrder->order) << analysis.measuredOrder->reason;
  EXPECT_NEAR(*analysis.measuredOrder->order, c.order, 0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodOrder,
    ::testing::Values(OrderCase{"SemiImplicitEuler", Method::SemiImplicitEuler, 1},
                      OrderCase{"ImplicitTrapezoid", Method::ImplicitTrapezoid, 2},
                      OrderCase{"RungeKutta4", Method::RungeKutta4, 4}),
    torvik::test::CaseName());

// The stability function R(z) of each method on y' = lambda y, z = h lambda.
std::complex<double> StabilityFunction(Method method, std::complex<double> z) {
  switch (method) {
    case Method::RungeKutta4:
      return 1.0 + z + z * z / 2.0 + z * z * z / 6.0 + z * z * z * z / 24.0;
    case Method::ImplicitTrapezoid:
      return (1.0 + z / 2.0) / (1.0 - z / 2.0);
    default:  // rectangle; semi-implicit Euler on a single integrator is Euler's step
      return 1.0 + z;
  }
}

struct RadiusCase {
  const char* name;
  Method method;
  double lambda;
  double period;
};

class ScalarRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(ScalarRadius, IsTheStabilityFunction) {
  const RadiusCase& c = GetParam();
  const double rho = StepSpectralRadius(Equation({c.lambda}, {1}), c.method, c.period);
  EXPECT_NEAR(rho, std::abs(StabilityFunction(c.method, c.period * c.lambda)), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ScalarRadius,
    ::testing::Values(RadiusCase{"RectangleDecay", Method::Rectangle, -3, 0.1},
                      RadiusCase{"RectanglePastTheEdge", Method::Rectangle, -30, 0.1},
                      RadiusCase{"SemiImplicitDecay", Method::SemiImplicitEuler, -3, 0.1},
                      RadiusCase{"RungeKutta4Decay", Method::RungeKutta4, -3, 0.1},
                      RadiusCase{"RungeKutta4NearTheEdge", Method::RungeKutta4, -27, 0.1},
                      RadiusCase{"RungeKutta4PastTheEdge", Method::RungeKutta4, -30, 0.1},
                      RadiusCase{"RungeKutta4Growth", Method::RungeKutta4, 2, 0.5},
                      RadiusCase{"ImplicitTrapezoidDecay", Method::ImplicitTrapezoid, -3, 0.1},
                      RadiusCase{"ImplicitTrapezoidStiff", Method::ImplicitTrapezoid, -1000, 0.1},
                      RadiusCase{"ImplicitTrapezoidGrowth", Method::ImplicitTrapezoid, 1, 0.5}),
    torvik::test::CaseName());

class OscillatorRadius : public ::testing::TestWithParam<RadiusCase> {};

// y'' = -w^2 y, roots +-iw: R at z = iwh for the one-step methods on the companion system.
TEST_P(OscillatorRadius, IsTheStabilityFunctionOnTheAxis) {
  const RadiusCase& c = GetParam();
  const double w = c.lambda;
  const double rho = StepSpectralRadius(Equation({-w * w, 0}, {1, 0}), c.method, c.period);
  const std::complex<double> z(0, w * c.period);
  EXPECT_NEAR(rho, std::abs(StabilityFunction(c.method, z)), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, OscillatorRadius,
    ::testing::Values(RadiusCase{"RectangleGrows", Method::Rectangle, 1, 0.1},
                      RadiusCase{"RungeKutta4Damps", Method::RungeKutta4, 1, 0.1},
                      RadiusCase{"RungeKutta4LargeStep", Method::RungeKutta4, 3, 0.9},
                      RadiusCase{"RungeKutta4PastTheEdge", Method::RungeKutta4, 3, 1},
                      RadiusCase{"ImplicitTrapezoidKeeps", Method::ImplicitTrapezoid, 1, 0.1},
                      RadiusCase{"ImplicitTrapezoidHugeStep", Method::ImplicitTrapezoid, 5, 10}),
    torvik::test::CaseName());

// Semi-implicit Euler on y'' = -w^2 y is symplectic: the map has determinant 1 and trace
// 2 - (hw)^2, so both roots lie on the unit circle while hw < 2 and one leaves it beyond.
TEST(SemiImplicitEulerOscillator, RadiusIsOneBelowHwTwoAndAboveBeyond) {
  for (const double hw : {0.01, 0.5, 1.0, 1.9, 1.999}) {
    const double rho =
        StepSpectralRadius(Equation({-4, 0}, {1, 0}), Method::SemiImplicitEuler, hw / 2);
    EXPECT_NEAR(rho, 1, 1e-7) << hw;
  }
  for (const double hw : {2.01, 2.5, 4.0}) {
    const double rho =
        StepSpectralRadius(Equation({-4, 0}, {1, 0}), Method::SemiImplicitEuler, hw / 2);
    // The larger real root of x^2 - (2 - (hw)^2) x + 1.
    const double b = hw * hw - 2;
    EXPECT_NEAR(rho, (b + std::sqrt(b * b - 4)) / 2, 1e-9) << hw;
    EXPECT_GT(rho, 1) << hw;
  }
}

struct VerdictCase {
  const char* name;
  LoadedEquation equation;
  Method method;
  double period;
  Verdict verdict;
  std::string text;          // empty: only the verdict is checked
  double largestStableStep;  // 0: none; below 0: one, of any value
};

class MethodVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(MethodVerdict, OfTheStep) {
  const VerdictCase& c = GetParam();
  const Stability stability = AnalyseStability(c.equation, c.method, c.period);
  EXPECT_EQ(stability.verdict, c.verdict) << stability.verdictText;
  if (!c.text.empty()) {
    EXPECT_EQ(stability.verdictText, c.text);
  }
  if (c.largestStableStep == 0) {
    EXPECT_FALSE(stability.largestStableStep) << *stability.largestStableStep;
  } else {
    ASSERT_TRUE(stability.largestStableStep);
    if (c.largestStableStep > 0) {
      EXPECT_DOUBLE_EQ(*stability.largestStableStep, c.largestStableStep);
    }
  }
}

// y'' = -1000y - 1001y': roots -1 and -1000. Each explicit method has its own edge on the
// real axis: |1 + z| = 1 at z = -2 (the rectangle rule), the Runge-Kutta polynomial at
// z = -2.7853; the implicit trapezoid is stable at every step and advises none.
const LoadedEquation kStiff = Equation({-1000, -1001}, {1, 0});
const LoadedEquation kOscillator = Equation({-1, 0}, {1, 0});

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodVerdict,
    ::testing::Values(
        VerdictCase{"StiffImplicitTrapezoid", kStiff, Method::ImplicitTrapezoid, 0.01,
                    Verdict::Follows, "Шаг устойчив", 0},
        VerdictCase{"StiffImplicitTrapezoidHugeStep", kStiff, Method::ImplicitTrapezoid, 100,
                    Verdict::Follows, "Шаг устойчив", 0},
        VerdictCase{"StiffRectangle", kStiff, Method::Rectangle, 0.01, Verdict::Unstable,
                    "Численная неустойчивость: уменьшите шаг до h < 0,002", 0.002},
        VerdictCase{"StiffRungeKutta4", kStiff, Method::RungeKutta4, 0.01, Verdict::Unstable,
                    "Численная неустойчивость: уменьшите шаг до h < 0,00278", 0.00278},
        VerdictCase{"StiffSemiImplicit", kStiff, Method::SemiImplicitEuler, 0.01, Verdict::Unstable,
                    "", -1},
        VerdictCase{"StiffTrapezoid", kStiff, Method::Trapezoid, 0.01, Verdict::Unstable, "", -1},
        // |R(ih)| of Runge-Kutta 4 falls short of 1 by about h^6 / 144.
        VerdictCase{"OscillatorRungeKutta4", kOscillator, Method::RungeKutta4, 0.1, Verdict::Damped,
                    "Численное затухание: метод затухает, а решение нет", 0},
        VerdictCase{"OscillatorImplicitTrapezoid", kOscillator, Method::ImplicitTrapezoid, 0.1,
                    Verdict::Follows, "Шаг устойчив", 0},
        VerdictCase{"OscillatorSemiImplicit", kOscillator, Method::SemiImplicitEuler, 0.1,
                    Verdict::Follows, "Шаг устойчив", 0},
        VerdictCase{"OscillatorSemiImplicitPastTwo", kOscillator, Method::SemiImplicitEuler, 2.5,
                    Verdict::Unstable, "Численная неустойчивость: метод растёт быстрее решения",
                    0}),
    torvik::test::CaseName());

// The explicit methods' own edges on the stiff equation: stable just below the advised step,
// unstable a little above it.
TEST(MethodVerdict, ExplicitMethodsAdviseTheirOwnStep) {
  for (const Method method :
       {Method::Rectangle, Method::Trapezoid, Method::SemiImplicitEuler, Method::RungeKutta4}) {
    const Stability stability = AnalyseStability(kStiff, method, 0.01);
    ASSERT_TRUE(stability.largestStableStep) << Describe(method).name;
    const double h = *stability.largestStableStep;
    EXPECT_LE(StepSpectralRadius(kStiff, method, h * 0.999), 1) << Describe(method).name;
    EXPECT_GT(StepSpectralRadius(kStiff, method, h * 1.02), 1) << Describe(method).name;
  }
}

}  // namespace
}  // namespace torvik::analysis
