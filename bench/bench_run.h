#pragma once
// The run that the benchmarks measure: 100000 steps of 0,0001 on a 494-pixel picture, of the
// equation of order n (n = MaxLvl + 1) y^(n) = -y - 0.001 (y' + ... + y^(n-1)) with every
// initial condition 1: every coefficient takes part, and no value grows large or decays
// into denormals over the run. With `rightSide` it has an order -1 row too, a right side of
// kRightSide, which the engine's summator cannot leave out as it does a zero one.

#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headless_host.h"
#include "engine/integrator.h"

namespace torvik::bench {

inline constexpr int kSteps = 100000;
inline constexpr int kWidth = 494;
inline constexpr double kPeriod = 0.0001;
inline constexpr double kRightSide = 0.5;

class BenchRows : public EquationRows {
 public:
  explicit BenchRows(int order, bool rightSide = false) {
    for (int i = 0; i < order; ++i) {
      rows_.push_back({std::to_string(i), i == 0 ? "-1" : "-0,001", "1"});
    }
    if (rightSide) rows_.push_back({"-1", "0,5", "0"});
  }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string_view OrderText(int row) const override { return rows_[row][0]; }
  std::string_view CoefficientText(int row) const override { return rows_[row][1]; }
  std::string_view InitialText(int row) const override { return rows_[row][2]; }

 private:
  std::vector<std::array<std::string, 3>> rows_;
};

// The engine's headless host set for the measured run, `method` ComboBox2's index.
struct BenchHost : HeadlessHost {
  explicit BenchHost(int methodIndex) {
    method = methodIndex;
    stepCount = std::to_string(kSteps);
    width = kWidth;
    onYield = [] { benchmark::ClobberMemory(); };
  }
};

// The engine's own run, `method` 0 rectangle, 1 trapezoid.
inline void RunEngine(benchmark::State& bench, int method, int order, bool rightSide) {
  const BenchRows rows(order, rightSide);
  BenchHost host(method);
  Integrator engine(rows, host);
  for (auto _ : bench) {
    engine.Calculate();
    benchmark::DoNotOptimize(engine.State().YRange);
  }
  bench.counters["y"] = engine.State().LvlValue[0];
}

inline void BM_Engine(benchmark::State& bench, int method, int order) {
  RunEngine(bench, method, order, false);
}

}  // namespace torvik::bench
