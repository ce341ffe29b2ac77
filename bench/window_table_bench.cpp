// "+", "-" and "Загрузить" on a 100000-row table in the main window, each with the event
// processing that lays out and scrolls the three lists afterwards. Offscreen platform.
//   build/bench/window_table_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include "app/Torvik_Main.h"
#include "bench/big_table.h"
#include "equations/edf_file.h"

namespace {

using torvik::equations::EquationTable;

constexpr int kRows = torvik::bench::kBigTableRows;

// The shown window with the big table in its lists.
struct BigWindow {
  // The form is shown before the table is assigned and the pending events are processed here, so
  // the lists' first layout belongs to the set-up and not to the first timed pass.
  BigWindow() {
    form.show();
    form.Table().Assign(torvik::bench::BigTableLists());
    QApplication::processEvents();
  }
  TForm1 form;
};

void Plus(benchmark::State& state) {
  BigWindow window;
  auto* order = window.form.findChild<QLineEdit*>("Edit5");
  for (auto _ : state) {
    order->setText(QStringLiteral("new"));  // not in the table: an append
    window.form.SpeedButton5Click();
    QApplication::processEvents();
    state.PauseTiming();
    // The big table fills the indexes 0 to kRows - 1, so the appended row has the index kRows. It
    // is removed with the clock stopped, and the next pass again starts without a row "new".
    window.form.Table().DeleteRow(kRows);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(Plus)->Unit(benchmark::kMillisecond);

void Minus(benchmark::State& state) {
  BigWindow window;
  QListView* coefficients = window.form.findChild<QListView*>("ListBox2");
  for (auto _ : state) {
    // Indexes count from 0, so kRows / 2 is 50000 in a table of 100000 rows. Choosing the row is
    // part of the timed work.
    coefficients->setCurrentIndex(coefficients->model()->index(kRows / 2, 0));
    window.form.SpeedButton8Click();
    QApplication::processEvents();
    state.PauseTiming();
    window.form.Table().SetRow("new", "0", "0");
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(Minus)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.edf");
  {
    EquationTable table;
    table.Assign(torvik::bench::BigTableLists());
    torvik::equations::SaveEquationFile(table, path);
  }
  BigWindow window;
  // The lambda holds `path` by reference; `path` is declared before the window and so outlives it.
  window.form.SetFileNameProvider([&](QFileDialog::AcceptMode) { return path; });
  for (auto _ : state) {
    window.form.SpeedButton6Click();
    QApplication::processEvents();
    if (window.form.Table().RowCount() != kRows) state.SkipWithError("the file did not load");
  }
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication takes the Qt options out of argc and argv, then Initialize takes the benchmark
  // ones. Whatever is left is unknown to both and ends the program with status 1.
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
