/*
 * Keeps the finished runs and draws them on four tabs: envelope, phase trajectory, stability by
 * step and a comparison of methods. ShowRun stores a run and marks the view stale; Refresh, at
 * once or when the window is next shown, analyses the last run and fills the first two charts. The
 * other two are computed only while their tab is shown, each behind its own stale flag, and the
 * comparison runs on a worker thread whose result comes back through the watcher comparison_.
 * Saving and copying work from the same stored runs, analysis and charts.
 */
#include "app/view_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QShortcut>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/appearance.h"
#include "app/chart_view.h"
#include "app/comparison_rows.h"
#include "app/error_report.h"

#include "app/round_axis.h"
#include "app/stability_curves.h"
#include "app/view_data.h"
#include "engine/numbers.h"
#include "equations/whole_file_writer.h"
#include "plot/equation_title.h"
#include "plot/export.h"
#include "ui_view_window.h"

using torvik::RunResult;
using torvik::app::Guarded;
namespace app = torvik::app;

namespace {

constexpr int kMostRangeSteps = 10;  // round steps that span an axis fitted to its curves

// The first run is red, as on the main window's picture; the others take these in turn.
const std::array<QColor, 8> kRunColours{
    QColor(Qt::red),     QColor(0, 0, 200),   QColor(0, 140, 0),   QColor(190, 0, 190),
    QColor(230, 120, 0), QColor(0, 150, 150), QColor(120, 70, 20), QColor(Qt::black)};
const QColor kExactColour(60, 60, 60);

// Starts inverted, so the first Add sets both ends and Empty means that nothing was added. A NaN
// changes neither end, since std::min and std::max keep their first argument when the comparison
// is false.
struct Bounds {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  bool Empty() const { return low > high; }
};

QLineSeries* AddSeries(QChart* chart, const QString& name, const QPen& pen,
                       const std::vector<QPointF>& points) {
  auto* series = new QLineSeries(chart);
  series->setName(name);
  series->setPen(pen);
  series->replace(QList<QPointF>(points.begin(), points.end()));
  chart->addSeries(series);
  // A series can be attached to an axis only once it is in the chart, so addSeries comes first.
  // The axes must exist by then, which is why SetUpChart runs in the constructor.
  for (QAbstractAxis* axis : chart->axes()) series->attachAxis(axis);
  return series;
}

// `x` null: a round linear axis.
void SetUpChart(TChartView* view, char decimalSeparator, const QString& xTitle,
                const QString& yTitle, QValueAxis* x = nullptr) {
  QChart* chart = view->chart();
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(4, 4, 4, 4));
  if (!x) x = new TRoundAxis(decimalSeparator, chart);
  // An axis passed in was made without a parent; from here the chart owns it.
  x->setParent(chart);
  auto* y = new TRoundAxis(decimalSeparator, chart);
  x->setTitleText(xTitle);
  y->setTitleText(yTitle);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
}

// The chart emptied, titled with the equation and, below it, a note on what it lacks.
QChart* Cleared(TChartView* view, const QString& title) {
  QChart* chart = view->chart();
  // Deletes the series but leaves the axes, so AddSeries can attach new curves to them.
  chart->removeAllSeries();
  chart->setTitle(title);
  return chart;
}

// Call after Cleared, which sets the title anew and would wipe the note. The title is shown as
// rich text, so the break puts the note on its own line.
void AddNote(QChart* chart, const QString& note) {
  chart->setTitle(chart->title().isEmpty() ? note : chart->title() + QStringLiteral("<br>") + note);
}

// Fits the chart to what it shows: x as given, y widened to round ticks.
void FitView(TChartView* view, Bounds x, Bounds y) {
  // A run without steps spans 0..0 in time and gets 0..1 instead. A y range of one value is left
  // to RoundRange: 5..5 is first widened to 2.5..7.5, which ten steps of 0.5 already fit.
  if (x.Empty() || !(x.high > x.low)) x = {0, 1};
  if (y.Empty()) y = {-1, 1};
  const auto [low, high] = app::RoundRange(y.low, y.high, kMostRangeSteps);
  view->SetWholeView(x.low, x.high, low, high);
}

}  // namespace

TViewWindow::TViewWindow(char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ui_(std::make_unique<Ui::TViewWindow>()),
      decimalSeparator_(decimalSeparator),
      analyser_(&app::AnalyseForView) {
  ui_->setupUi(this);
  app::SetUpWindowLook(this, app::MainBackgroundColor());
  app::ApplySkin(this, QStringLiteral("Golden"));

  SetUpChart(ui_->ChartView1, decimalSeparator_, QStringLiteral("t"), QStringLiteral("y"));
  SetUpChart(ui_->ChartView2, decimalSeparator_, QStringLiteral("y"), QStringLiteral("y'"));
  SetUpChart(ui_->ChartView3, decimalSeparator_, QStringLiteral("h"),
             QStringLiteral("скорость роста, 1/t"),
             new TRoundAxis(decimalSeparator_, nullptr, TRoundAxis::Scale::Log10));
  SetUpChart(ui_->ChartView4, decimalSeparator_, QStringLiteral("t"), QStringLiteral("y"));
  // Empty bounds give each chart the default 0..1 by -1..1 until a run arrives.
  for (TChartView* view : Views()) FitView(view, {}, {});
  // Five short columns and the verdict, which takes the rest of the width.
  ui_->StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ui_->StringGrid1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  ui_->StringGrid1->verticalHeader()->hide();
  connect(&comparison_, &QFutureWatcherBase::finished, this, [this] {
    // A run that came while the methods ran makes their results old: run them again.
    if (comparisonStale_) {
      // If another tab is in front this starts nothing and the flag stays set, so the comparison
      // starts when its tab is next shown.
      FillShownTab();
      return;
    }
    Guarded(this, [this] { FillComparison(comparison_.result()); });
  });

  connect(ui_->Button1, &QAbstractButton::clicked, this, &TViewWindow::Button1Click);
  connect(ui_->Button2, &QAbstractButton::clicked, this, &TViewWindow::Button2Click);
  connect(ui_->Button3, &QAbstractButton::clicked, this, &TViewWindow::Button3Click);
  // The status line describes a point of the chart just left, so it is cleared before the new tab
  // is brought up to date.
  connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
    ui_->StatusBar1->clear();
    FillShownTab();
    CurrentView()->setFocus();
  });
  auto* copy = new QShortcut(QKeySequence::Copy, this);
  connect(copy, &QShortcut::activated, this, &TViewWindow::CopyChart);

  const auto readout = [this](TChartView* view, const QString& xName, const QString& yName,
                              bool logX = false) {
    // The view and the names are captured by copy because the connection outlives this call of the
    // lambda.
    connect(view, &TChartView::CursorMoved, this,
            [=, this](QPointF position) { ShowCursor(view, position, xName, yName, logX); });
    connect(view, &TChartView::CursorLeft, ui_->StatusBar1, &QLabel::clear);
  };
  readout(ui_->ChartView1, QStringLiteral("t"), QStringLiteral("y"));
  readout(ui_->ChartView2, QStringLiteral("y"), QStringLiteral("y'"));
  readout(ui_->ChartView3, QStringLiteral("h"), QStringLiteral("скорость роста"), true);
  readout(ui_->ChartView4, QStringLiteral("t"), QStringLiteral("y"));
}

// The worker reads nothing of the window, but its result is delivered to it.
TViewWindow::~TViewWindow() {
  // Disconnecting first keeps the finished handler, which fills the window's controls, from
  // running during destruction. The wait then lasts until the comparison under way ends, as a
  // QtConcurrent::run task cannot be cancelled.
  comparison_.disconnect(this);
  comparison_.waitForFinished();
}

// A provider takes the place of the file dialog in AskFileName; an empty name from it means no
// save, like a cancelled dialog.
void TViewWindow::SetFileNameProvider(FileNameProvider provider) {
  fileNameProvider_ = std::move(provider);
}

// Takes effect at the next Refresh; an analysis already shown stays.
void TViewWindow::SetAnalyser(Analyser analyser) {
  analyser_ = std::move(analyser);
}

TChartView* TViewWindow::EnvelopeView() const {
  return ui_->ChartView1;
}

TChartView* TViewWindow::PhaseView() const {
  return ui_->ChartView2;
}

TChartView* TViewWindow::StabilityView() const {
  return ui_->ChartView3;
}

TChartView* TViewWindow::ComparisonView() const {
  return ui_->ChartView4;
}

QTableWidget* TViewWindow::ComparisonTable() const {
  return ui_->StringGrid1;
}

// The order must match the tabs of PageControl1, because CurrentView uses the tab's index to pick
// from this array.
std::array<TChartView*, 4> TViewWindow::Views() const {
  return {ui_->ChartView1, ui_->ChartView2, ui_->ChartView3, ui_->ChartView4};
}

QString TViewWindow::AnalysisText() const {
  return ui_->Label1->text();
}

QString TViewWindow::CursorText() const {
  return ui_->StatusBar1->text();
}

void TViewWindow::ShowRun(const RunResult& run) {
  // A run in Redraw mode starts a new set; runs in other modes are laid over the ones already
  // kept.
  if (run.mode == torvik::DisplayMode::Redraw) runs_.clear();
  runs_.push_back(run);
  stale_ = true;
  // While the window is hidden the run is only stored, and showEvent does the work later, once for
  // however many runs came.
  if (isVisible()) Refresh();
}

void TViewWindow::ShowFailedRun(const torvik::FailedRun& run) {
  // A failed run is not stored: with the window hidden it leaves no trace here, and otherwise only
  // the text line changes. The charts keep the finished runs, and the next Refresh replaces the
  // line.
  if (!isVisible()) return;
  Guarded(this, [&] { ui_->Label1->setText(app::FailedRunLine(run, decimalSeparator_)); });
}

void TViewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Refresh();
  CurrentView()->setFocus();  // the keys zoom and pan at once
}

void TViewWindow::Refresh() {
  stale_ = false;
  // Reported here, so that nothing of the view can undo the main window's finished run.
  Guarded(this, [this] {
    // Only the last run is analysed. The analysis and the title must be set before the charts are
    // filled, since both Fill methods below read them.
    analysis_ = runs_.empty() ? app::ViewAnalysis{} : analyser_(runs_.back(), decimalSeparator_);
    title_ = runs_.empty() ? QString()
                           : torvik::plot::EquationTitle(runs_.back().equation, decimalSeparator_);
    ui_->Label1->setText(analysis_.line);
    ui_->StatusBar1->clear();
    FillEnvelopeChart();
    FillPhaseChart();
    // Both flags go up before FillShownTab, which recomputes a tab only if it is marked stale. The
    // tab not in front keeps its flag until the user turns to it.
    stabilityStale_ = true;
    comparisonStale_ = true;
    FillShownTab();
  });
}

void TViewWindow::FillShownTab() {
  // The tabs that run the methods again are brought up to date only while shown.
  if (CurrentView() == ui_->ChartView3 && stabilityStale_) FillStabilityChart();
  if (CurrentView() == ui_->ChartView4 && comparisonStale_) StartComparison();
}

void TViewWindow::StartComparison() {
  // Leaving here keeps comparisonStale_ set, and that is how the finished handler knows to drop
  // the old result.
  if (comparison_.isRunning()) return;  // started again when it finishes
  comparisonStale_ = false;
  QChart* chart = Cleared(ui_->ChartView4, title_);
  ui_->StringGrid1->setRowCount(0);
  FitView(ui_->ChartView4, {}, {});
  if (runs_.empty()) return;
  const RunResult& run = runs_.back();
  // The order is MaxLvl + 1: with the limit at 100, MaxLvl = 99 is still compared and MaxLvl = 100
  // gets the note.
  if (run.equation.MaxLvl + 1 > app::kViewOrderLimit) {
    AddNote(chart, QStringLiteral("Методы не сравниваются: порядок уравнения выше %1")
                       .arg(app::kViewOrderLimit));
    return;
  }
  AddNote(chart, QStringLiteral("Методы считаются…"));
  const torvik::analysis::AnalysisOptions options{.measureOrder = true,
                                                  .orderLimit = app::kViewOrderLimit};
  // The run is captured by value, because ShowRun may clear or reallocate runs_ while the worker
  // is still computing.
  comparison_.setFuture(QtConcurrent::run([run, options] {
    try {
      return torvik::analysis::CompareMethods(run, options);
    } catch (const std::exception&) {
      // Out of memory, in practice: the tab stays empty rather than the program ending.
      return std::vector<torvik::analysis::MethodRun>{};
    }
  }));
}

void TViewWindow::FillComparison(const std::vector<torvik::analysis::MethodRun>& runs) {
  QChart* chart = Cleared(ui_->ChartView4, title_);
  QTableWidget* table = ui_->StringGrid1;
  table->setRowCount(0);
  Bounds x;
  Bounds y;
  std::vector<QPointF> exact;  // the same for every method, drawn after them
  for (const torvik::analysis::MethodRun& entry : runs) {
    // A method without a result gets no curve, but its entry still goes to ComparisonRows with the
    // others.
    if (!entry.result) continue;
    const RunResult& run = *entry.result;
    const auto steps = app::StepsOfColumns(run.StepCount, run.Width);
    const std::vector<QPointF> points = app::EnvelopePoints(run, steps);
    for (const QPointF& p : points) y.Add(p.y());
    // With h = -0.01 and N = 100 the span is -1, and adding the lesser and greater of 0 and the
    // span gives the axis -1..0. Time 0 is thus on the axis for either sign of h.
    const double span = run.StepCount > 0 ? static_cast<double>(run.StepCount) * run.Period : 0;
    x.Add(std::min(0.0, span));
    x.Add(std::max(0.0, span));
    // The colour follows the method's number, as on the stability tab, so a method looks the same
    // on both.
    AddSeries(chart, app::MethodName(entry.method),
              QPen(kRunColours[static_cast<std::size_t>(entry.method) % kRunColours.size()], 2),
              points);
    // Taken from the first method whose exact solution is trusted, with that run's own columns;
    // later methods skip this block once there are points.
    if (exact.empty() && entry.analysis.exact.Trusted()) {
      const auto& envelope = entry.analysis.exact.envelope;
      const int width = std::clamp(run.Width, 0, torvik::kLevelCount - 1);
      exact = app::ColumnPoints(
          run, steps, std::vector<double>(envelope.begin(), envelope.begin() + width + 1));
      for (const QPointF& p : exact) y.Add(p.y());
    }
  }
  if (!exact.empty()) {
    AddSeries(chart, QStringLiteral("Точное решение"), QPen(kExactColour, 1.5, Qt::DashLine),
              exact);
  }
  FitView(ui_->ChartView4, x, y);

  const std::vector<app::ComparisonRow> rows = app::ComparisonRows(runs, decimalSeparator_);
  table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const app::ComparisonRow& row = rows[static_cast<std::size_t>(r)];
    // The order here is that of the table's columns; the verdict must stay at index 4, the column
    // set to stretch.
    const QString texts[] = {row.method, row.error, row.relative, row.order, row.verdict};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      // Leaving out the editable flag makes the cells read-only while they can still be selected.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (!row.why.isEmpty()) item->setToolTip(row.why);
      table->setItem(r, c, item);
    }
  }
}

void TViewWindow::FillStabilityChart() {
  stabilityStale_ = false;
  QChart* chart = Cleared(ui_->ChartView3, title_);
  if (runs_.empty()) {
    FitView(ui_->ChartView3, {}, {});
    return;
  }
  // Runs on the calling thread and returns only when all the curves are done, so the window waits
  // for it.
  const app::StabilityCurves curves =
      app::ComputeStabilityCurves(runs_.back(), app::kViewOrderLimit);
  if (!curves.problem.isEmpty()) {
    AddNote(chart, curves.problem);
    FitView(ui_->ChartView3, {}, {});
    return;
  }
  // The chart draws log10 h, on which the axis lays its ticks.
  Bounds x;
  // For h = 0.01 the range is at least 0.00001..1, which is -5..0 here. The logarithms are finite
  // because curves without a problem have h > 0.
  x.Add(std::log10(curves.low));
  x.Add(std::log10(curves.high));
  Bounds y;
  // The true rate counts towards the height, so its dashed line stays in view even when the curves
  // lie far from it.
  y.Add(curves.trueRate);
  for (const app::StabilityCurve& curve : curves.curves) {
    std::vector<QPointF> points;
    points.reserve(curve.points.size());
    for (const QPointF& p : curve.points) {
      points.emplace_back(std::log10(p.x()), p.y());
      y.Add(p.y());
    }
    AddSeries(chart, app::MethodName(curve.method),
              QPen(kRunColours[static_cast<std::size_t>(curve.method) % kRunColours.size()], 2),
              points);
  }
  // The height is rounded before the fit because the vertical line at the run's step needs its two
  // ends now, to cross the chart from bottom to top.
  const auto [low, high] = app::RoundRange(y.low, y.high, kMostRangeSteps);
  AddSeries(chart, QStringLiteral("Решение"), QPen(kExactColour, 1.5, Qt::DashLine),
            {{x.low, curves.trueRate}, {x.high, curves.trueRate}});
  const double step = std::log10(curves.step);
  AddSeries(chart,
            QStringLiteral("Шаг счёта h = %1")
                .arg(QString::fromStdString(torvik::FormatGeneral(curves.step, decimalSeparator_))),
            QPen(Qt::black, 1, Qt::DotLine), {{step, low}, {step, high}});
  FitView(ui_->ChartView3, x, {low, high});
}

void TViewWindow::FillEnvelopeChart() {
  QChart* chart = Cleared(ui_->ChartView1, title_);
  Bounds x;
  Bounds y;
  const auto addPoints = [&y](const std::vector<QPointF>& points) {
    for (const QPointF& p : points) y.Add(p.y());
  };
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const RunResult& run = runs_[r];
    const auto steps = app::StepsOfColumns(run.StepCount, run.Width);
    const std::vector<QPointF> points = app::EnvelopePoints(run, steps);
    addPoints(points);
    const double span = run.StepCount > 0 ? static_cast<double>(run.StepCount) * run.Period : 0;
    x.Add(std::min(0.0, span));
    x.Add(std::max(0.0, span));
    AddSeries(chart, app::LegendText(run, decimalSeparator_),
              QPen(kRunColours[r % kRunColours.size()], 2), points);
    // analysis_ belongs to the last run alone, so its exact curve is drawn with that run's
    // columns.
    if (r + 1 == runs_.size() && !analysis_.exactEnvelope.empty()) {
      const auto exact = app::ColumnPoints(run, steps, analysis_.exactEnvelope);
      addPoints(exact);
      AddSeries(chart, QStringLiteral("Точное решение"), QPen(kExactColour, 1.5, Qt::DashLine),
                exact);
    }
  }
  if (!runs_.empty() && runs_.back().StepCount <= 0)
    AddNote(chart, QStringLiteral("Шагов нет (N = %1): график пуст").arg(runs_.back().StepCount));
  FitView(ui_->ChartView1, x, y);
}

void TViewWindow::FillPhaseChart() {
  QChart* chart = Cleared(ui_->ChartView2, title_);
  Bounds x;
  Bounds y;
  const auto add = [&](const QString& name, const QPen& pen, const std::vector<QPointF>& points) {
    for (const QPointF& p : points) {
      x.Add(p.x());
      y.Add(p.y());
    }
    AddSeries(chart, name, pen, points);
  };
  if (!runs_.empty()) {
    const RunResult& run = runs_.back();
    std::vector<QPointF> points;
    points.reserve(run.phase.size());
    for (const torvik::PhasePoint& p : run.phase) points.emplace_back(p.y, p.dy);
    // An empty trajectory means none was recorded for this run. The note explains it, and the
    // exact trajectory is still drawn below if there is one.
    if (points.empty())
      AddNote(chart, QStringLiteral("Траектория счёта записывается, пока открыто это окно"));
    else
      add(app::LegendText(run, decimalSeparator_), QPen(kRunColours[0], 2), points);
    if (!analysis_.exactPhase.empty())
      add(QStringLiteral("Точное решение"), QPen(kExactColour, 1.5, Qt::DashLine),
          analysis_.exactPhase);
  }
  // The horizontal axis holds values of y, not time, so it is rounded here; FitView rounds only
  // the vertical one. This also widens a trajectory at a single value, 2..2 becoming 1..3, before
  // FitView could replace it with 0..1.
  if (!x.Empty()) {
    const auto [low, high] = app::RoundRange(x.low, x.high, kMostRangeSteps);
    x = {low, high};
  }
  FitView(ui_->ChartView2, x, y);
}

// Writes the nearest stored point of any visible curve, not a value interpolated between points.
// It goes through every point at each cursor move.
void TViewWindow::ShowCursor(TChartView* view, QPointF position, const QString& xName,
                             const QString& yName, bool logX) {
  QChart* chart = view->chart();
  const QPointF scenePosition = view->mapToScene(position.toPoint());
  double best = std::numeric_limits<double>::infinity();
  QPointF nearest;
  QString name;
  for (QAbstractSeries* abstract : chart->series()) {
    auto* series = qobject_cast<QXYSeries*>(abstract);
    if (!series || !series->isVisible()) continue;
    for (const QPointF& point : series->points()) {
      // Distances are taken on the screen, so the scales of the two axes do not matter. The square
      // is enough for comparing, and on a tie the series added first wins.
      const QPointF offset = chart->mapToPosition(point, series) - scenePosition;
      const double distance = QPointF::dotProduct(offset, offset);
      if (distance < best) {
        best = distance;
        nearest = point;
        name = series->name();
      }
    }
  }
  // The distance stays infinite when no visible series has a point, for example before the first
  // run.
  if (!std::isfinite(best)) {
    ui_->StatusBar1->clear();
    return;
  }
  const auto number = [this](double value) {
    return QString::fromStdString(torvik::FormatGeneral(value, decimalSeparator_));
  };
  // On the stability chart x is log10 h, so -2 is shown as 0.01.
  const double xValue = logX ? std::pow(10.0, nearest.x()) : nearest.x();
  // One arg call fills all the places in a single pass, so a percent sign inside a name is not
  // taken for a place marker.
  ui_->StatusBar1->setText(QStringLiteral("%1: %2 = %3, %4 = %5")
                               .arg(name, xName, number(xValue), yName, number(nearest.y())));
}

TChartView* TViewWindow::CurrentView() const {
  const auto views = Views();
  // The index is -1 when there is no current tab; the envelope chart then stands in.
  const int index = ui_->PageControl1->currentIndex();
  return index >= 0 && index < static_cast<int>(views.size())
             ? views[static_cast<std::size_t>(index)]
             : ui_->ChartView1;
}

// Grabs the widget as it is drawn now, so the image has its present size and zoom.
QImage TViewWindow::ChartImage() const {
  return CurrentView()->grab().toImage();
}

void TViewWindow::CopyChart() {
  QGuiApplication::clipboard()->setImage(ChartImage());
}

QString TViewWindow::AskFileName(SaveKind kind) {
  if (fileNameProvider_) return fileNameProvider_(kind);
  struct Choice {
    QString filter;
    QString suffix;
  };
  const Choice choice =
      kind == SaveKind::Png ? Choice{QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("png")}
      : kind == SaveKind::Svg ? Choice{QStringLiteral("Рисунок SVG (*.svg)"), QStringLiteral("svg")}
                              : Choice{QStringLiteral("Данные CSV (*.csv)"), QStringLiteral("csv")};
  // Qt's own dialog, which asks before it replaces a file.
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(choice.filter);
  dialog.setDefaultSuffix(choice.suffix);
  // An empty name tells Save to stop without writing anything.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

void TViewWindow::Save(SaveKind kind) {
  Guarded(this, [this, kind] {
    const QString fileName = AskFileName(kind);
    if (fileName.isEmpty()) return;
    // Everything is put together before the file is touched, and the file takes its place
    // only whole: a failed save leaves what was there.
    QByteArray bytes;
    if (kind == SaveKind::Csv) {
      // Unlike the pictures, the CSV does not depend on the tab in front. It pairs all kept runs
      // with the exact envelope of the last one, as EnvelopeCsv expects.
      bytes = QByteArray::fromStdString(app::EnvelopeCsv(runs_, analysis_.exactEnvelope));
    } else if (kind == SaveKind::Png) {
      bytes = torvik::plot::ImageBytes(ChartImage(), "PNG", fileName);
    } else {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      TChartView* view = CurrentView();
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(view->size());
      // The view box equals the size in pixels, so one SVG unit is one pixel of the widget.
      svg.setViewBox(QRect(QPoint(0, 0), view->size()));
      svg.setTitle(windowTitle());
      svg.setDescription(title_);
      // Declared last, so at the end of the block the painter is destroyed first and finishes the
      // drawing while the generator and the buffer still exist. Only then are the bytes complete
      // for the writer below.
      QPainter painter(&svg);
      view->render(&painter);
    }
    torvik::equations::WholeFileWriter file(fileName);
    file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file.Commit();
  });
}

void TViewWindow::Button1Click() {
  Save(SaveKind::Png);
}

void TViewWindow::Button2Click() {
  Save(SaveKind::Svg);
}

void TViewWindow::Button3Click() {
  Save(SaveKind::Csv);
}
