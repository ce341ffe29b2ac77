// The analysis of a run of 100000 steps beside the engine's run of the same equation
// (bench_run.h's, at orders 1, 10 and the highest trusted order): the exact envelope with
// its extended-precision check and phase trajectory, the stability figures, the whole
// analysis without the measured order (the budget: within 2x the run at orders up to 10),
// and with it (three replays, outside the budget).

#include <benchmark/benchmark.h>

#include <string>

#include "analysis/analysis.h"
#include "bench_run.h"

namespace {

using torvik::Integrator;
using torvik::RunResult;
using torvik::bench::BenchHost;
using torvik::bench::BenchRows;
using torvik::bench::BM_Engine;
namespace analysis = torvik::analysis;

// The engine's result of one run, as the analysis reads it.
RunResult RunOf(int method, int order) {
  const BenchRows rows(order);
  BenchHost host(method);
  Integrator engine(rows, host);
  engine.Calculate();
  return engine.LastResult();
}

void BM_ExactEnvelope(benchmark::State& bench, int order) {
  const RunResult run = RunOf(0, order);
  for (auto _ : bench) {
    const analysis::ExactSolution exact =
        analysis::SolveExactly(run.equation, run.Period, run.StepCount, run.Width);
    benchmark::DoNotOptimize(exact.envelope.data());
  }
  const analysis::ExactSolution exact =
      analysis::SolveExactly(run.equation, run.Period, run.StepCount, run.Width);
  bench.counters["trusted"] = exact.Trusted();
  bench.counters["discrepancy"] = exact.discrepancy;
}

void BM_Stability(benchmark::State& bench, int method, int order) {
  const RunResult run = RunOf(method, order);
  for (auto _ : bench) {
    const analysis::Stability stability =
        analysis::AnalyseStability(run.equation, run.method, run.Period, run.StepCount);
    benchmark::DoNotOptimize(stability.spectralRadius);
  }
}

void BM_Analysis(benchmark::State& bench, int method, int order, bool measureOrder) {
  const RunResult run = RunOf(method, order);
  for (auto _ : bench) {
    const analysis::RunAnalysis result = analysis::AnalyseRun(run, {.measureOrder = measureOrder});
    benchmark::DoNotOptimize(result.stability.spectralRadius);
  }
}

const bool kRegistered = [] {
  for (const int order : {1, 10, analysis::kTrustedOrder}) {
    const std::string n = std::to_string(order);
    benchmark::RegisterBenchmark(("BM_ExactEnvelope/" + n).c_str(), BM_ExactEnvelope, order)
        ->Unit(benchmark::kMillisecond);
    for (const int method : {0, 1}) {
      const std::string rule = method == 0 ? "rectangle/" : "trapezoid/";
      benchmark::RegisterBenchmark(("BM_Engine/" + rule + n).c_str(), BM_Engine, method, order)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_Stability/" + rule + n).c_str(), BM_Stability, method,
                                   order)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_Analysis/" + rule + n).c_str(), BM_Analysis, method, order,
                                   false)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_AnalysisWithMeasuredOrder/" + rule + n).c_str(),
                                   BM_Analysis, method, order, true)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
