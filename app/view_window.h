#pragma once
// The view window, "Интегратор V7: график": the finished runs on a real time axis with
// the exact solution beside them, zoom, pan and a cursor readout, the phase portrait, each
// method's growth rate over the step, every method run on the last run's equation side by
// side, and saving as PNG, SVG and CSV; every chart is titled with the equation. It reads
// run results only; the main window hands each finished run to ShowRun, a failed one to
// ShowFailedRun, and opens, raises and closes this window.

#include <QFutureWatcher>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/method_comparison.h"
#include "app/view_analysis.h"
#include "engine/run_result.h"

namespace Ui {
class TViewWindow;
}
class QChart;
class QTableWidget;
class QXYSeries;
class TChartView;

class TViewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TViewWindow(char decimalSeparator, QWidget* parent = nullptr);
  ~TViewWindow() override;

  // A finished run: in Redraw mode it replaces the runs shown, in Overlay mode it joins
  // them. While the window is hidden the charts are brought up to date when it is shown.
  void ShowRun(const torvik::RunResult& run);
  // A run that ended in a floating-point error: while the window is shown, its line under
  // the chart says where and why; the charts keep the finished runs.
  void ShowFailedRun(const torvik::FailedRun& run);
  const std::vector<torvik::RunResult>& Runs() const { return runs_; }

  enum class SaveKind { Png, Svg, Csv };
  // Asks for the name of the file to save; empty means cancelled. Tests put their own in
  // place of Qt's dialog.
  using FileNameProvider = std::function<QString(SaveKind)>;
  void SetFileNameProvider(FileNameProvider provider);
  using Analyser = std::function<torvik::app::ViewAnalysis(const torvik::RunResult&, char)>;
  void SetAnalyser(Analyser analyser);

  TChartView* EnvelopeView() const;
  TChartView* PhaseView() const;
  TChartView* StabilityView() const;
  TChartView* ComparisonView() const;
  QTableWidget* ComparisonTable() const;
  // Whether the methods are being run for the tab "Сравнение методов".
  bool Comparing() const { return comparison_.isRunning(); }
  QString AnalysisText() const;
  QString CursorText() const;
  // The title of every chart: the last run's equation as written on paper.
  QString ChartTitle() const { return title_; }
  // The chart of the current tab as a picture: what PNG saves and Ctrl+C copies.
  QImage ChartImage() const;

 public slots:
  void Button1Click();  // "Сохранить как PNG…"
  void Button2Click();  // "Сохранить как SVG…"
  void Button3Click();  // "Сохранить данные (CSV)…"
  void CopyChart();     // Ctrl+C

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();
  void FillEnvelopeChart();
  void FillPhaseChart();
  void FillShownTab();
  void FillStabilityChart();
  // The methods run on a worker thread; the tab is filled when they are done.
  void StartComparison();
  void FillComparison(const std::vector<torvik::analysis::MethodRun>& runs);
  // `logX`: the view draws log10 of its x values.
  void ShowCursor(TChartView* view, QPointF position, const QString& xName, const QString& yName,
                  bool logX = false);
  // In the tabs' order.
  std::array<TChartView*, 4> Views() const;
  TChartView* CurrentView() const;
  QString AskFileName(SaveKind kind);
  void Save(SaveKind kind);

  std::unique_ptr<Ui::TViewWindow> ui_;
  char decimalSeparator_;
  std::vector<torvik::RunResult> runs_;  // since the last Redraw-mode run
  torvik::app::ViewAnalysis analysis_;   // of the last run
  QString title_;                        // the last run's equation, every chart's title
  bool stale_ = false;                   // runs_ changed while hidden
  bool stabilityStale_ = false;          // the stability tab awaits its next showing
  bool comparisonStale_ = false;         // so does the comparison tab
  QFutureWatcher<std::vector<torvik::analysis::MethodRun>> comparison_;
  FileNameProvider fileNameProvider_;
  Analyser analyser_;
};
