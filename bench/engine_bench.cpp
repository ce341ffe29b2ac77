// One full run of 100000 steps: the engine, a plain-double port of the same loop, and the
// Boost.Odeint Euler and Runge-Kutta 4 steppers recording the same envelope, on the same
// equations. The equation is bench_run.h's; the /rhs cases give it a right side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
// runge_kutta4 copies its work arrays before the first step fills them, and GCC warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/numeric/odeint.hpp>
#pragma GCC diagnostic pop
#include <cmath>
#include <string>
#include <vector>

#include "bench_run.h"
#include "engine/integrator.h"

namespace {

using torvik::bench::kPeriod;
using torvik::bench::kRightSide;
using torvik::bench::kSteps;
using torvik::bench::kWidth;
using torvik::bench::RunEngine;

// What a direct port would be: the same loop, every value a double, the column rounded
// at every step.
struct PlainState {
  // Element j of value holds the j-th derivative of y, in use from 0 to maxLvl, so 700 elements
  // just hold the highest order in kOrders. Only the trapezoid rule of PlainRun uses prev; peak
  // goes by picture column, not by order.
  std::array<double, 700> value{}, coef{}, peak{}, prev{}, stage{}, slope{}, power{};
  double range = 0, summator = 0, rightSide = 0, period = 0, halfPeriod = 0;
  int maxLvl = 0;
  bool hasPlot = false;
};

// Being out of line and handed the whole state, it makes the compiler bring every value up to date
// in memory at each call, much as BenchHost's onYield does for the engine.
__attribute__((noinline)) void PlainYield(PlainState& s) {
  benchmark::DoNotOptimize(s);
}

template <bool kTrapezoid>
void PlainRun(PlainState& s, int displayMode, int stepCount, int width) {
  std::fill(s.peak.begin() + 1, s.peak.begin() + 601, 0.0);
  if (displayMode == 0) {
    s.range = 0;
    s.hasPlot = false;
  }
  if (kTrapezoid) s.summator = 0;
  const int m = s.maxLvl;
  for (int i = 1; i <= stepCount; ++i) {
    // The ascending order makes the rule explicit: value[j + 1] still holds the previous step's
    // result when value[j] reads it.
    for (int j = 0; j < m; ++j) {
      const double x = s.value[j + 1];
      if constexpr (kTrapezoid) {
        // This adds the period times the mean of the last input and the present one: with prev 1
        // and x 3 it is 1 * period + 2 * halfPeriod, or 2 * period.
        s.value[j] = (s.prev[j] * s.period + s.value[j]) + (x - s.prev[j]) * s.halfPeriod;
        s.prev[j] = x;
      } else {
        s.value[j] = x * s.period + s.value[j];
      }
    }
    // The top derivative integrates the sum left by the step before. In the first step that is 0,
    // so at order 1 y stays 1 there, where an Euler step from the true slope gives 0.9999.
    const double x = s.summator;
    if constexpr (kTrapezoid) {
      s.value[m] = (s.prev[m] * s.period + s.value[m]) + (x - s.prev[m]) * s.halfPeriod;
      s.prev[m] = x;
    } else {
      s.value[m] = x * s.period + s.value[m];
    }
    double sum = 0;
    for (int j = 0; j <= m; ++j) sum = s.value[j] * s.coef[j] + sum;
    s.summator = sum + s.rightSide;
    // Columns run from 0 to width. With 100000 steps on 494 pixels, step 101 (0.499) falls in
    // column 0 and step 102 (0.504) in column 1. In the default rounding mode an exact half goes
    // to the even column: step 25000 (123.5) to 124, step 75000 (370.5) to 370.
    const int c = static_cast<int>(std::nearbyint(static_cast<double>(i) / stepCount * width));
    const double y = s.value[0];
    // The signed value of largest magnitude is kept; on a tie the earlier one stays, and a NaN
    // never enters because the comparison is false.
    if (std::fabs(s.peak[c]) < std::fabs(y)) s.peak[c] = y;
    if ((displayMode == 0 || !s.hasPlot) && std::fabs(y) > std::fabs(s.range)) s.range = y;
    if (i % 10000 == 0) PlainYield(s);
  }
  s.hasPlot = true;
}

// The textbook methods written out plainly: the same operations in the same order as the
// engine's, without its kernels.
double PlainSum(const PlainState& s, const double* x) {
  double sum = x[0] * s.coef[0];
  for (int j = 1; j <= s.maxLvl; ++j) sum = x[j] * s.coef[j] + sum;
  // A zero right side can change only a sum of -0, which it turns into +0, so the addition is
  // skipped only where it would not show.
  if (s.rightSide != 0 || sum == 0) sum = sum + s.rightSide;
  return sum;
}

// Works from the top derivative down, so each value integrates the already updated one above it.
// The summator must match the current values on entry, which is why the last line renews it for
// the next step.
void PlainSemiImplicit(PlainState& s) {
  const int m = s.maxLvl;
  s.value[m] = s.value[m] + s.period * s.summator;
  for (int j = m - 1; j >= 0; --j) s.value[j] = s.value[j] + s.period * s.value[j + 1];
  s.summator = PlainSum(s, s.value.data());
}

// Solves the implicit step without iteration. The first pass advances the values as if the new top
// derivative were 0; that derivative then follows from one division, and power[j] says how much of
// it belongs in value[j].
void PlainImplicitTrapezoid(PlainState& s) {
  const int m = s.maxLvl;
  const double z = s.halfPeriod;
  // Each value needs both the old and the new one above it, and the new one has overwritten the
  // old, hence this copy.
  double above = s.value[m];
  s.value[m] = s.value[m] + z * s.summator;
  for (int j = m - 1; j >= 0; --j) {
    const double old = s.value[j];
    s.value[j] = old + z * (above + s.value[j + 1]);
    above = old;
  }
  const double next = PlainSum(s, s.value.data()) / s.slope[0];  // slope[0]: the denominator
  for (int j = 0; j <= m; ++j) s.value[j] = s.value[j] + s.power[j] * next;
  s.summator = PlainSum(s, s.value.data());
}

// Here k gathers the weighted slopes k1 + 2 k2 + 2 k3 and u holds the stage's values, whose slope
// at j is u[j + 1] and at the top is sum. The fourth slope is added directly in the final update.
void PlainRungeKutta4(PlainState& s) {
  const int m = s.maxLvl;
  double* x = s.value.data();
  double* u = s.stage.data();
  double* k = s.slope.data();
  for (int j = 0; j < m; ++j) {
    k[j] = x[j + 1];
    u[j] = x[j] + s.halfPeriod * x[j + 1];
  }
  k[m] = s.summator;
  u[m] = x[m] + s.halfPeriod * s.summator;
  double sum = PlainSum(s, u);
  for (const double factor : {s.halfPeriod, s.period}) {
    for (int j = 0; j < m; ++j) {
      // This must read u[j + 1] before the next pass of the loop replaces it with the following
      // stage's value.
      k[j] = k[j] + 2 * u[j + 1];
      u[j] = x[j] + factor * u[j + 1];
    }
    k[m] = k[m] + 2 * sum;
    u[m] = x[m] + factor * sum;
    sum = PlainSum(s, u);
  }
  const double sixth = s.period / 6;
  for (int j = 0; j < m; ++j) x[j] = x[j] + sixth * (k[j] + u[j + 1]);
  x[m] = x[m] + sixth * (k[m] + sum);
  s.summator = PlainSum(s, x);
}

template <void (*kStep)(PlainState&)>
void PlainTextbookRun(PlainState& s, int stepCount, int width) {
  std::fill(s.peak.begin() + 1, s.peak.begin() + 601, 0.0);
  s.range = 0;
  s.hasPlot = false;
  // Unlike PlainRun, the first step already starts from the true top derivative of the initial
  // values.
  s.summator = PlainSum(s, s.value.data());
  if constexpr (kStep == PlainImplicitTrapezoid) {
    const int m = s.maxLvl;
    s.power[m] = s.halfPeriod;
    for (int j = m - 1; j >= 0; --j) s.power[j] = s.halfPeriod * s.power[j + 1];
    // The denominator depends on the coefficients alone, so the right side that PlainSum would add
    // is set aside meanwhile. At order 1 with coefficient -1, power[0] is 0.00005 and the
    // denominator 1.00005.
    const double rightSide = s.rightSide;
    s.rightSide = 0;
    s.slope[0] = 1 - PlainSum(s, s.power.data());
    s.rightSide = rightSide;
  }
  for (int i = 1; i <= stepCount; ++i) {
    kStep(s);
    const int c = static_cast<int>(std::nearbyint(static_cast<double>(i) / stepCount * width));
    const double y = s.value[0];
    if (std::fabs(s.peak[c]) < std::fabs(y)) s.peak[c] = y;
    if (std::fabs(y) > std::fabs(s.range)) s.range = y;
    if (i % 10000 == 0) PlainYield(s);
  }
  s.hasPlot = true;
}

void BM_PlainDouble(benchmark::State& bench, int method, int order, bool rightSide) {
  PlainState s;
  s.rightSide = rightSide ? kRightSide : 0;
  for (auto _ : bench) {
    // The load, as the engine does it at the start of every run.
    s.maxLvl = order - 1;
    for (int i = 0; i < order; ++i) {
      s.coef[i] = i == 0 ? -1 : -0.001;
      s.value[i] = 1;
    }
    // With prev equal to the first inputs, the trapezoid's first step reduces to a rectangle step.
    for (int i = 0; i < s.maxLvl; ++i) s.prev[i] = s.value[i + 1];
    s.prev[s.maxLvl] = 0;
    s.period = kPeriod;
    s.halfPeriod = kPeriod / 2;
    s.summator = 0;
    switch (method) {
      case 0:
        PlainRun<false>(s, 0, kSteps, kWidth);
        break;
      case 1:
        PlainRun<true>(s, 0, kSteps, kWidth);
        break;
      case 2:
        PlainTextbookRun<PlainSemiImplicit>(s, kSteps, kWidth);
        break;
      case 3:
        PlainTextbookRun<PlainImplicitTrapezoid>(s, kSteps, kWidth);
        break;
      default:
        PlainTextbookRun<PlainRungeKutta4>(s, kSteps, kWidth);
        break;
    }
    benchmark::DoNotOptimize(s.range);
  }
  // The same counter as RunEngine's, so the final y can be compared between the variants.
  bench.counters["y"] = s.value[0];
}

// `Stepper` is odeint's euler or runge_kutta4 on the same system and observer.
template <int kOrder, template <class> class Stepper>
void BM_Odeint(benchmark::State& bench) {
  using State = std::array<double, kOrder>;
  namespace odeint = boost::numeric::odeint;
  std::array<double, kOrder> coef;
  coef.fill(-0.001);
  coef[0] = -1;
  const auto system = [&coef](const State& x, State& dxdt, double) {
    double sum = 0;
    for (int j = 0; j < kOrder; ++j) sum = x[j] * coef[j] + sum;
    for (int j = 0; j + 1 < kOrder; ++j) dxdt[j] = x[j + 1];
    dxdt[kOrder - 1] = sum;
  };
  std::array<double, 700> peak{};
  double range = 0;
  State x{};
  for (auto _ : bench) {
    x.fill(1);
    std::fill(peak.begin() + 1, peak.begin() + 601, 0.0);
    range = 0;
    int i = 0;
    const auto observer = [&](const State& state, double) {
      // Odeint also calls the observer with the initial state before the first step; that call
      // only moves i on to 1, so the envelope covers steps 1 to kSteps.
      if (i > 0) {
        const int c = static_cast<int>(std::nearbyint(static_cast<double>(i) / kSteps * kWidth));
        const double y = state[0];
        if (std::fabs(peak[c]) < std::fabs(y)) peak[c] = y;
        if (std::fabs(y) > std::fabs(range)) range = y;
      }
      ++i;
    };
    odeint::integrate_n_steps(Stepper<State>(), system, x, 0.0, kPeriod, kSteps, observer);
    benchmark::DoNotOptimize(range);
  }
  bench.counters["y"] = x[0];
}

constexpr std::array<int, 5> kOrders = {1, 2, 10, 100, 700};

// The initializer registers the cases before main runs, with names such as BM_Engine/NAME/10/rhs.
const bool kRegistered = [] {
  for (const bool rightSide : {false, true}) {
    for (const int order : kOrders) {
      for (const int method : {0, 1, 2, 3, 4}) {
        // The textbook methods add the right side like any other term: no /rhs cases.
        if (rightSide && method > 1) continue;
        const std::string name =
            std::string(torvik::Describe(*torvik::MethodFromIndex(method)).name) + "/" +
            std::to_string(order) + (rightSide ? "/rhs" : "");
        benchmark::RegisterBenchmark(("BM_Engine/" + name).c_str(), RunEngine, method, order,
                                     rightSide)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PlainDouble/" + name).c_str(), BM_PlainDouble, method,
                                     order, rightSide)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

// The aliases fix odeint's other template parameters at their defaults, to fit BM_Odeint's
// one-parameter Stepper.
template <class State>
using Euler = boost::numeric::odeint::euler<State>;
template <class State>
using RungeKutta4 = boost::numeric::odeint::runge_kutta4<State>;

// The order is a template argument here, so a change to kOrders must be repeated by hand in these
// lines.
BENCHMARK(BM_Odeint<1, Euler>)->Name("BM_OdeintEuler/1")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<2, Euler>)->Name("BM_OdeintEuler/2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<10, Euler>)->Name("BM_OdeintEuler/10")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<100, Euler>)->Name("BM_OdeintEuler/100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<700, Euler>)->Name("BM_OdeintEuler/700")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<1, RungeKutta4>)->Name("BM_OdeintRk4/1")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<2, RungeKutta4>)->Name("BM_OdeintRk4/2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<10, RungeKutta4>)->Name("BM_OdeintRk4/10")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<100, RungeKutta4>)->Name("BM_OdeintRk4/100")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Odeint<700, RungeKutta4>)->Name("BM_OdeintRk4/700")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
