// The view window beside a run of order 10 at 100000 steps, driven through the main
// window as a user would: opening the view window after a run, bringing it up to date
// after the next one, the stability tab's curves, the comparison of the methods, and the
// run itself with the view window closed
// and open (it then records the phase trajectory and hands its result to the view).
//
// The equation is engine_bench's: y^(10) = -y - 0.001 (y' + ... + y^(9)), every initial
// condition 1. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>
#include <string>

#include "analysis/method_comparison.h"
#include "app/Torvik_Main.h"
#include "app/stability_curves.h"
#include "app/view_analysis.h"
#include "app/view_window.h"

namespace {

constexpr int kOrder = 10;

std::unique_ptr<TForm1> MainWindowWithRun() {
  auto form = std::make_unique<TForm1>();
  const std::string small = std::string("-0") + form->DecimalSeparator() + "001";
  for (int i = 0; i < kOrder; ++i)
    form->Table().SetRow(std::to_string(i), i == 0 ? "-1" : small, "1");
  form->findChild<QLineEdit*>("Edit2")->setText(QStringLiteral("100000"));
  form->show();
  form->BitBtn1Click();
  QApplication::processEvents();
  return form;
}

// Everything up to the first picture of the window on the screen.
void BM_ViewOpen(benchmark::State& bench) {
  const auto form = MainWindowWithRun();
  const char separator = form->DecimalSeparator();
  for (auto _ : bench) {
    auto view = std::make_unique<TViewWindow>(separator);
    view->ShowRun(form->Engine().LastResult());
    view->show();
    view->repaint();
    QApplication::processEvents();
    bench.PauseTiming();
    view.reset();
    bench.ResumeTiming();
  }
}

// The view window's update after a run: the new series, the axes, the analysis, a repaint.
void BM_ViewUpdate(benchmark::State& bench) {
  const auto form = MainWindowWithRun();
  form->OpenViewWindow();
  form->BitBtn1Click();  // a result with its phase trajectory
  TViewWindow* view = form->ViewWindow();
  for (auto _ : bench) {
    view->ShowRun(form->Engine().LastResult());
    view->repaint();
    QApplication::processEvents();
  }
}

// A whole "Счет": the run, the main window's picture and, when open, the view's update.
void BM_RunWithViewWindow(benchmark::State& bench, bool open) {
  const auto form = MainWindowWithRun();
  if (open) form->OpenViewWindow();
  for (auto _ : bench) {
    form->BitBtn1Click();
    if (open) form->ViewWindow()->repaint();
    QApplication::processEvents();
  }
}

// The tab "Устойчивость" after a run: every method's rate at each of its steps h.
void BM_StabilityCurves(benchmark::State& bench) {
  const auto form = MainWindowWithRun();
  const torvik::RunResult& run = form->Engine().LastResult();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(
        torvik::app::ComputeStabilityCurves(run, torvik::app::kViewOrderLimit));
  }
}

// The tab "Сравнение методов" after a run: every method run, analysed and its order measured,
// on the worker thread (here on this one).
void BM_MethodComparison(benchmark::State& bench) {
  const auto form = MainWindowWithRun();
  const torvik::RunResult& run = form->Engine().LastResult();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(torvik::analysis::CompareMethods(
        run, {.measureOrder = true, .orderLimit = torvik::app::kViewOrderLimit}));
  }
}

BENCHMARK(BM_StabilityCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunWithViewWindow, closed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunWithViewWindow, open, true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
