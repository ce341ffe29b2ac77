// The view window as a user tries it, on made-up run results of known values: it follows
// a run on the run's own time axis, keeps Overlay runs apart, reads out the point under
// the mouse, zooms, pans and goes back with Home, and saves PNG, SVG and CSV that read
// back, or says why it could not, leaving nothing behind.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/analysis.h"
#include "app/chart_view.h"

#include "app/round_axis.h"
#include "app/view_data.h"
#include "app/view_window.h"
#include "engine/integrator.h"
#include "engine/method.h"
#include "engine/numbers.h"
#include "message_box_watcher.h"
#include "program_windows.h"
#include "window_driver.h"

using torvik::DisplayMode;
using torvik::Method;
using torvik::RunResult;
namespace app = torvik::app;

namespace {

constexpr int kWidth = 494;

// A run whose envelope is amplitude·cos t on the columns its steps reach.
RunResult MadeUpRun(std::int32_t steps, double period, Method method = Method::Rectangle,
                    DisplayMode mode = DisplayMode::Redraw, double amplitude = 1) {
  RunResult run;
  run.StepCount = steps;
  run.Period = period;
  run.method = method;
  run.mode = mode;
  run.Width = kWidth;
  run.HasPlot = true;
  const auto columns = app::StepsOfColumns(steps, kWidth);
  for (int c = 1; c <= kWidth; ++c) {
    if (!columns[static_cast<std::size_t>(c)].Empty())
      run.ColumnPeak[static_cast<std::size_t>(c)] = amplitude * std::cos(app::ColumnTime(run, c));
  }
  run.YRange = amplitude;
  return run;
}

// The same on y'' = c0·y + c1·y', y(0) = 1, y'(0) = 0, for what analyses the equation.
RunResult MadeUpRunOf(double c0, double c1, std::int32_t steps, double period) {
  RunResult run = MadeUpRun(steps, period);
  run.equation.MaxLvl = 1;
  run.equation.Coef[0] = c0;
  run.equation.Coef[1] = c1;
  run.equation.Initial[0] = 1;
  return run;
}

// An analysis whose exact envelope is nine tenths of the run's.
app::ViewAnalysis MadeUpAnalysis(const RunResult& run, char) {
  app::ViewAnalysis analysis;
  for (int c = 0; c <= run.Width; ++c)
    analysis.exactEnvelope.push_back(0.9 * run.ColumnPeak[static_cast<std::size_t>(c)]);
  analysis.exactPhase = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  analysis.line = QStringLiteral("Наибольшая ошибка 0,1");
  return analysis;
}

QValueAxis* Axis(TChartView* view, Qt::Orientation orientation) {
  return qobject_cast<QValueAxis*>(view->chart()->axes(orientation).first());
}

QList<QLineSeries*> Series(TChartView* view) {
  QList<QLineSeries*> all;
  for (QAbstractSeries* series : view->chart()->series()) all << qobject_cast<QLineSeries*>(series);
  return all;
}

// Where the chart draws `value` of `series`, in the view's coordinates.
QPoint ViewPosition(TChartView* view, QPointF value, QAbstractSeries* series) {
  return view->mapFromScene(view->chart()->mapToPosition(value, series));
}

double ParseDouble(const QByteArray& text) {
  double value = std::nan("");
  std::from_chars(text.constData(), text.constData() + text.size(), value);
  return value;
}

}  // namespace

class ViewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<TViewWindow>(',');
    window_->SetAnalyser(&MadeUpAnalysis);
    window_->resize(820, 600);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    view_ = window_->EnvelopeView();
  }
  void cleanup() { window_.reset(); }

  void StepsOfColumnsFollowTheRunsRule_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("column");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::newRow("100000 steps, column 0") << 100000 << 0 << qint64{1} << qint64{101};
    QTest::newRow("100000 steps, column 1") << 100000 << 1 << qint64{102} << qint64{303};
    QTest::newRow("100000 steps, last column") << 100000 << 494 << qint64{99899} << qint64{100000};
    // Ties go to the even column: steps 3, 4 and 5 of 988 fall into column 2.
    QTest::newRow("988 steps, a tie column") << 988 << 2 << qint64{3} << qint64{5};
    QTest::newRow("988 steps, column 1") << 988 << 1 << qint64{2} << qint64{2};
    QTest::newRow("100 steps, a reached column") << 100 << 5 << qint64{1} << qint64{1};
    QTest::newRow("100 steps, an empty column") << 100 << 6 << qint64{2} << qint64{1};
    QTest::newRow("the largest step count")
        << 2147483647 << 494 << qint64{2145310081} << qint64{2147483647};
  }
  void StepsOfColumnsFollowTheRunsRule() {
    QFETCH(int, steps);
    QFETCH(int, column);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    const auto columns = app::StepsOfColumns(steps, kWidth);
    QCOMPARE(columns.size(), std::size_t{kWidth + 1});
    QCOMPARE(columns[static_cast<std::size_t>(column)].first, first);
    QCOMPARE(columns[static_cast<std::size_t>(column)].last, last);
    // Every step lies in exactly one column, in order, the one the run's rule gives.
    std::int64_t next = 1;
    for (int c = 0; c <= kWidth; ++c) {
      const app::ColumnSteps& span = columns[static_cast<std::size_t>(c)];
      if (span.Empty()) continue;
      QCOMPARE(span.first, next);
      QCOMPARE(torvik::ColumnIndex(static_cast<std::int32_t>(span.first), steps, kWidth), c);
      QCOMPARE(torvik::ColumnIndex(static_cast<std::int32_t>(span.last), steps, kWidth), c);
      next = span.last + 1;
    }
    QCOMPARE(next, std::int64_t{steps} + 1);
  }

  void FollowsARunOnItsTimeAxis_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("period");
    QTest::addColumn<int>("points");
    QTest::newRow("default run") << 100000 << 1e-4 << kWidth;
    QTest::newRow("negative step") << 100000 << -1e-4 << kWidth;
    // Columns that no step reached are not drawn as zeros.
    QTest::newRow("fewer steps than columns") << 100 << 0.1 << 100;
  }
  void FollowsARunOnItsTimeAxis() {
    QFETCH(int, steps);
    QFETCH(double, period);
    QFETCH(int, points);
    const RunResult run = MadeUpRun(steps, period);
    window_->ShowRun(run);

    const QList<QLineSeries*> series = Series(view_);
    QCOMPARE(series.size(), 2);  // the run and the exact envelope
    QCOMPARE(series[0]->count(), points);
    const auto columns = app::StepsOfColumns(steps, kWidth);
    int k = 0;
    for (int c = 1; c <= kWidth; ++c) {
      if (columns[static_cast<std::size_t>(c)].Empty()) continue;
      const QPointF point = series[0]->at(k++);
      QCOMPARE(point.y(), run.ColumnPeak[static_cast<std::size_t>(c)]);
      QCOMPARE(point.x(), static_cast<double>(c) / kWidth * (steps * period));
    }
    QCOMPARE(series[1]->at(0).y(), 0.9 * series[0]->at(0).y());
    QCOMPARE(series[1]->pen().style(), Qt::DashLine);

    const double span = steps * period;
    QValueAxis* x = Axis(view_, Qt::Horizontal);
    QCOMPARE(x->min(), std::min(0.0, span));
    QCOMPARE(x->max(), std::max(0.0, span));
    QCOMPARE(x->titleText(), QString("t"));
    // The y axis holds every curve, with round ends.
    QValueAxis* y = Axis(view_, Qt::Vertical);
    QVERIFY(y->min() <= -0.99 && y->max() >= 1);
    QCOMPARE(window_->AnalysisText(), QString("Наибольшая ошибка 0,1"));
  }

  void AxisRangesEndOnRoundValues_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("roundLow");
    QTest::addColumn<double>("roundHigh");
    // Just past ±1 takes the next finer spacing that still fits, not ±1.5.
    QTest::newRow("cosine of a rectangle run") << -1.00047 << 1.00047 << -1.25 << 1.25;
    QTest::newRow("already round") << 0.0 << 3.0 << 0.0 << 3.0;
    QTest::newRow("small values") << -2e-7 << 7.3e-7 << -2e-7 << 8e-7;
    QTest::newRow("one value") << 5.0 << 5.0 << 2.5 << 7.5;
    QTest::newRow("all zero") << 0.0 << 0.0 << -1.0 << 1.0;
  }
  void AxisRangesEndOnRoundValues() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, roundLow);
    QFETCH(double, roundHigh);
    const auto [gotLow, gotHigh] = app::RoundRange(low, high, 10);
    QVERIFY2(std::abs(gotLow - roundLow) < 1e-12 * std::max(1.0, std::abs(roundLow)) &&
                 std::abs(gotHigh - roundHigh) < 1e-12 * std::max(1.0, std::abs(roundHigh)),
             qPrintable(QString("%1 %2").arg(gotLow).arg(gotHigh)));
  }

  void TickTextsAreRoundInTheGeneralFormat_data() {
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("comma") << ',' << QStringList{"0", "0,2", "0,4", "0,6", "0,8", "1", "1,2"};
    QTest::newRow("point") << '.' << QStringList{"0", "0.2", "0.4", "0.6", "0.8", "1", "1.2"};
  }
  void TickTextsAreRoundInTheGeneralFormat() {
    QFETCH(char, separator);
    QFETCH(QStringList, texts);
    TViewWindow window(separator);
    window.ShowRun(MadeUpRun(12000, 1e-4));  // t from 0 to 1,2
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* x = qobject_cast<TRoundAxis*>(Axis(window.EnvelopeView(), Qt::Horizontal));
    QCOMPARE(x->categoriesLabels(), texts);
  }

  // Round ticks inside the range, never more than about `most`, also where the range is
  // finer than the doubles next to it can tell apart (a curve a few ulps high, a zoom).
  void TicksStayInsideTheRange_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("zero to one and a bit") << 0.0 << 1.2;
    QTest::newRow("about minus one") << -1.25 << -0.75;
    QTest::newRow("one ulp above 1") << 1.0 << std::nextafter(1.0, 2.0);
    QTest::newRow("three ulps about 1")
        << std::nextafter(1.0, 0.0) << std::nextafter(std::nextafter(1.0, 2.0), 2.0);
    QTest::newRow("a few ulps at 1e10") << 1e10 << 1e10 + 8e-6;
    QTest::newRow("the smallest doubles about zero") << -5e-324 << 5e-324;
  }
  void TicksStayInsideTheRange() {
    QFETCH(double, low);
    QFETCH(double, high);
    const std::vector<double> ticks = app::RoundTicks(low, high, 8);
    QVERIFY2(ticks.size() <= 9, qPrintable(QString::number(ticks.size())));
    const double slack = (high - low) * 1e-6;  // k·step may round past an end that it meets
    for (const double tick : ticks) QVERIFY(tick >= low - slack && tick <= high + slack);
    QVERIFY(std::is_sorted(ticks.begin(), ticks.end()));
  }

  // A run that hardly changes: the y axis spans a few ulps and the window still shows it.
  void ARunOfAFewUlpsIsShown() {
    window_->SetAnalyser([](const RunResult&, char) { return app::ViewAnalysis{}; });
    RunResult run = MadeUpRun(100000, 1e-4);
    for (int c = 1; c <= kWidth; ++c) run.ColumnPeak[static_cast<std::size_t>(c)] = 1;
    run.ColumnPeak[50] = std::nextafter(1.0, 2.0);
    window_->ShowRun(run);
    QValueAxis* y = Axis(view_, Qt::Vertical);
    QVERIFY(y->min() <= 1 && y->max() >= std::nextafter(1.0, 2.0));
  }

  // Held on, the wheel zooms as deep as the doubles go; Home still brings the run back.
  void DeepWheelZoomThenHome() {
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    const QPoint aside = view_->mapFromScene(view_->chart()->plotArea().center() + QPointF(37, 11));
    for (int notch = 0; notch < 200; ++notch) {
      QWheelEvent wheel(aside, view_->viewport()->mapToGlobal(aside), {}, {0, 120}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view_->viewport(), &wheel);
    }
    QValueAxis* x = Axis(view_, Qt::Horizontal);
    QVERIFY(x->max() - x->min() < 1e-9);
    QTest::keyClick(view_, Qt::Key_Home);
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 10.0);
  }

  // The library's analysis: the exact envelope dashed beside the run with the error and
  // the verdict under the chart, or its reason where the exact solution is unavailable.
  void AnalysisLineFromTheLibrary_data() {
    QTest::addColumn<double>("coefficient");
    QTest::addColumn<int>("curves");
    QTest::addColumn<QString>("line");
    QTest::newRow("y'' = -y") << -1.0 << 2 << "Наибольшая ошибка ";
    // y'' = 100000 y leaves the double range long before t = 10.
    QTest::newRow("out of range") << 1e5 << 1 << "Точное решение недоступно: ";
  }
  void AnalysisLineFromTheLibrary() {
    QFETCH(double, coefficient);
    QFETCH(int, curves);
    QFETCH(QString, line);
    RunResult run = MadeUpRun(100000, 1e-4);
    run.equation.MaxLvl = 1;
    run.equation.Coef[0] = coefficient;
    run.equation.Initial[0] = 1;
    TViewWindow window(',');
    window.show();
    window.ShowRun(run);
    QCOMPARE(Series(window.EnvelopeView()).size(), curves);
    QVERIFY2(window.AnalysisText().startsWith(line), qPrintable(window.AnalysisText()));
    if (curves == 2) {
      // cos t itself, beside the made-up envelope that is cos t at each column's centre.
      const QLineSeries* exact = Series(window.EnvelopeView())[1];
      QCOMPARE(exact->pen().style(), Qt::DashLine);
      QCOMPARE(exact->count(), kWidth);
      for (int k = 0; k < kWidth; ++k)
        QVERIFY(std::abs(exact->at(k).y() - run.ColumnPeak[static_cast<std::size_t>(k + 1)]) <
                0.02);
      QVERIFY(window.AnalysisText().contains("Численная неустойчивость"));
      // The error to three digits, in the window's number format whatever the C locale.
      const double error = torvik::analysis::AnalyseRun(run).error->absolute;
      const QString shown = window.AnalysisText().section(' ', 2, 2);
      QVERIFY2(shown.contains(',') &&
                   std::abs(QString(shown).replace(',', '.').toDouble() / error - 1) < 0.005,
               qPrintable(window.AnalysisText()));
    }
  }

  // Every chart names the last run's equation, and so do the saved pictures.
  void EveryChartIsTitledWithTheEquation() {
    RunResult run = MadeUpRunOf(-4, -0.5, 100000, 1e-4);
    window_->ShowRun(MadeUpRun(100, 1e-4));
    window_->ShowRun(run);
    const QString equation = QStringLiteral("y″ + 0,5·y′ + 4·y = 0,  y(0) = 1, y′(0) = 0");
    QCOMPARE(window_->ChartTitle(), equation);
    QCOMPARE(view_->chart()->title(), equation);
    // The phase chart adds its note below the equation.
    QVERIFY(window_->PhaseView()->chart()->title().startsWith(equation + "<br>"));

    QTemporaryDir dir;
    window_->SetFileNameProvider([&](TViewWindow::SaveKind) { return dir.filePath("chart.svg"); });
    QApplication::processEvents();  // the chart lays out its new title
    window_->Button2Click();
    QFile file(dir.filePath("chart.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(file.readAll());
    QString text;
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text")
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    QVERIFY2(text.contains(QStringLiteral("y″ + 0,5·y′ + 4·y = 0")), qPrintable(text.left(300)));
  }

  // A run that ended in a floating-point error hands nothing over: the line under the
  // chart says where it stopped and why, the curves of the finished runs stay.
  void FailedRunIsExplainedUnderTheChart_data() {
    QTest::addColumn<int>("maxLvl");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("overflow of an unstable step")
        << 1 << static_cast<int>(torvik::FloatErrorKind::Overflow)
        << "Счёт остановлен переполнением на шаге 4321 (t = 43,21). Численная "
           "неустойчивость: уменьшите шаг до h < 0,002";
    QTest::newRow("invalid operation")
        << 1 << static_cast<int>(torvik::FloatErrorKind::InvalidOperation)
        << "Счёт остановлен недопустимой операцией на шаге 4321 (t = 43,21). Численная "
           "неустойчивость: уменьшите шаг до h < 0,002";
    QTest::newRow("above the order limit")
        << 100 << static_cast<int>(torvik::FloatErrorKind::Overflow)
        << "Счёт остановлен переполнением на шаге 4321 (t = 43,21). Устойчивость не "
           "определена: порядок уравнения выше 100";
  }
  void FailedRunIsExplainedUnderTheChart() {
    QFETCH(int, maxLvl);
    QFETCH(int, kind);
    QFETCH(QString, line);
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    const QList<QPointF> before = Series(view_)[0]->points();
    // y'' = -1000y - 1001y' by the rectangle rule at h = 0,01 (5000 steps).
    torvik::FailedRun failed;
    failed.equation = MadeUpRunOf(-1000, -1001, 1, 1).equation;
    failed.equation.MaxLvl = maxLvl;
    failed.Period = 0.01;
    failed.StepCount = 5000;
    failed.method = Method::Rectangle;
    failed.failedAtStep = 4321;
    failed.kind = static_cast<torvik::FloatErrorKind>(kind);
    window_->ShowFailedRun(failed);
    QCOMPARE(window_->AnalysisText(), line);
    QCOMPARE(Series(view_).size(), 2);
    QCOMPARE(Series(view_)[0]->points(), before);
    QCOMPARE(window_->Runs().size(), std::size_t{1});

    // Closed, the window is left as it was.
    window_->hide();
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    window_->ShowFailedRun(failed);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(window_->AnalysisText(), QString("Наибольшая ошибка 0,1"));
  }

  void ZeroStepsGiveAnEmptyChartWithANote() {
    window_->ShowRun(MadeUpRun(0, 1e-4));
    QCOMPARE(Series(view_).value(0)->count(), 0);
    QVERIFY(view_->chart()->title().contains("N = 0"));
  }

  // The legend names each method by its Russian name.
  void LegendNamesTheMethod_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("legend");
    QTest::newRow("rectangle") << 0 << "Прямоугольник, h = 0,005, N = 3000";
    QTest::newRow("trapezoid") << 1 << "Трапеция, h = 0,005, N = 3000";
    QTest::newRow("semi-implicit") << 2 << "Полунеявный Эйлер, h = 0,005, N = 3000";
    QTest::newRow("implicit trapezoid") << 3 << "Неявная трапеция, h = 0,005, N = 3000";
    QTest::newRow("rk4") << 4 << "Рунге — Кутта 4, h = 0,005, N = 3000";
  }
  void LegendNamesTheMethod() {
    QFETCH(int, method);
    QFETCH(QString, legend);
    window_->ShowRun(MadeUpRun(3000, 0.005, *torvik::MethodFromIndex(method)));
    QCOMPARE(Series(view_).value(0)->name(), legend);
  }

  void OverlayKeepsEachRunWithItsColourAndLegend() {
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    window_->ShowRun(MadeUpRun(50000, 2e-4, Method::Trapezoid, DisplayMode::Overlay, 3));
    window_->ShowRun(MadeUpRun(1000, 0.5, Method::Rectangle, DisplayMode::Overlay, 2));
    QList<QLineSeries*> series = Series(view_);
    QCOMPARE(series.size(), 4);  // three runs, the exact envelope of the last
    QCOMPARE(series[0]->name(), QString("Прямоугольник, h = 0,0001, N = 100000"));
    QCOMPARE(series[1]->name(), QString("Трапеция, h = 0,0002, N = 50000"));
    QCOMPARE(series[2]->name(), QString("Прямоугольник, h = 0,5, N = 1000"));
    QCOMPARE(series[0]->pen().color(), QColor(Qt::red));
    QVERIFY(series[1]->pen().color() != series[0]->pen().color());
    QVERIFY(series[2]->pen().color() != series[1]->pen().color());
    QVERIFY(series[2]->pen().color() != series[0]->pen().color());
    // The axes hold every run: t up to 500, y up to 3, no clipping at a kept scale.
    QCOMPARE(Axis(view_, Qt::Horizontal)->max(), 500.0);
    QVERIFY(Axis(view_, Qt::Vertical)->max() >= 3);

    // A Redraw run starts again.
    window_->ShowRun(MadeUpRun(100, 1e-4));
    QCOMPARE(Series(view_).size(), 2);
    QCOMPARE(Series(view_)[0]->pen().color(), QColor(Qt::red));
  }

  void RunsWhileHiddenAreShownWhenOpened() {
    window_->hide();
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    window_->ShowRun(MadeUpRun(100000, 1e-4, Method::Trapezoid, DisplayMode::Overlay));
    QCOMPARE(window_->Runs().size(), std::size_t{2});
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(Series(view_).size(), 3);
  }

  void CursorReadsTheNearestPointOfTheNearestCurve() {
    // 100 points, several pixels apart.
    window_->ShowRun(MadeUpRun(100, 0.1));
    QApplication::processEvents();  // the plot area makes room for the title
    QLineSeries* run = Series(view_)[0];
    const QPointF point = run->at(62);  // step 63: t = 6,3, y near 1
    QTest::mouseMove(view_->viewport(), ViewPosition(view_, point, run) + QPoint(1, 1));
    const auto number = [](double value) {
      return QString::fromStdString(torvik::FormatGeneral(value, ','));
    };
    QCOMPARE(window_->CursorText(), QString("Прямоугольник, h = 0,1, N = 100: t = %1, y = %2")
                                        .arg(number(point.x()), number(point.y())));
    // Nearer to the exact curve, the readout names it.
    QLineSeries* exact = Series(view_)[1];
    QTest::mouseMove(view_->viewport(), ViewPosition(view_, exact->at(0), exact));
    QVERIFY(window_->CursorText().startsWith("Точное решение: t = "));
  }

  void ZoomPanAndHome() {
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    QValueAxis* x = Axis(view_, Qt::Horizontal);
    QValueAxis* y = Axis(view_, Qt::Vertical);
    const double yLow = y->min();
    const double yHigh = y->max();
    const QRectF area = view_->chart()->plotArea();
    const QPoint centre = view_->mapFromScene(area.center());

    // The wheel zooms about the point under the mouse, which stays where it was.
    const QPoint aside = centre + QPoint(static_cast<int>(area.width() / 4), 0);
    const QPointF underAside = view_->chart()->mapToValue(view_->mapToScene(aside));
    // Three notches in: 0.8³ of the range.
    QWheelEvent wheel(aside, view_->viewport()->mapToGlobal(aside), {}, {0, 3 * 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_->viewport(), &wheel);
    QVERIFY(std::abs((x->max() - x->min()) - 10 * 0.512) < 1e-9);
    const QPointF stillThere = view_->chart()->mapToValue(view_->mapToScene(aside));
    QVERIFY(std::abs(stillThere.x() - underAside.x()) < 1e-9);
    QVERIFY(std::abs(stillThere.y() - underAside.y()) < 1e-9);

    // A rubber band over the left quarter zooms to it.
    const QPoint from = view_->mapFromScene(area.topLeft() + QPointF(1, 1));
    const QPoint to =
        view_->mapFromScene(area.topLeft() + QPointF(area.width() / 4, area.height() - 1));
    const double quarterEnd = view_->chart()->mapToValue(view_->mapToScene(to)).x();
    QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view_->viewport(), to);
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, to);
    QVERIFY(x->max() < quarterEnd + 0.05 && x->max() > quarterEnd - 0.05);

    // The ticks follow the zoomed range.
    const QStringList whole{"0", "2", "4", "6", "8", "10"};
    auto* xTicks = qobject_cast<TRoundAxis*>(x);
    QVERIFY(xTicks->categoriesLabels() != whole);
    QVERIFY(xTicks->Ticks().front() >= x->min() && xTicks->Ticks().back() <= x->max());

    // Home goes back to the whole run.
    QTest::keyClick(view_, Qt::Key_Home);
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 10.0);
    QCOMPARE(xTicks->categoriesLabels(), whole);
    QCOMPARE(y->min(), yLow);
    QCOMPARE(y->max(), yHigh);

    // The arrow keys and a middle-button drag pan; a double-click goes back.
    QTest::keyClick(view_, Qt::Key_Right);
    QVERIFY(x->min() > 0.5 && std::abs(x->max() - x->min() - 10) < 1e-9);
    const double panned = x->min();
    QTest::mousePress(view_->viewport(), Qt::MiddleButton, {}, centre);
    QTest::mouseMove(view_->viewport(), centre + QPoint(40, 0));
    QTest::mouseRelease(view_->viewport(), Qt::MiddleButton, {}, centre + QPoint(40, 0));
    QVERIFY(x->min() < panned);
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 10.0);
  }

  void PhasePortraitShowsTheRunsTrajectoryAndTheExactOne() {
    RunResult run = MadeUpRun(100000, 1e-4);
    run.phase = {{0, 1, 0}, {25, 0.5, -0.8}, {50, -0.2, -0.9}};
    window_->ShowRun(run);
    const QList<QLineSeries*> series = Series(window_->PhaseView());
    QCOMPARE(series.size(), 2);
    QCOMPARE(series[0]->points(), (QList<QPointF>{{1, 0}, {0.5, -0.8}, {-0.2, -0.9}}));
    QCOMPARE(series[1]->count(), 4);
    QCOMPARE(Axis(window_->PhaseView(), Qt::Horizontal)->titleText(), QString("y"));
    QCOMPARE(Axis(window_->PhaseView(), Qt::Vertical)->titleText(), QString("y'"));
  }

  // y'' = -1000y - 1001y' (roots -1 and -1000) at h = 0,01: the rectangle rule's map has
  // the eigenvalues 1 - h and 1 - 1000h, so its rate is ln max(|1 - h|, |1 - 1000h|) / h,
  // below the solution's -1 nowhere, above it beyond h = 0,002.
  void StabilityTabDrawsEachMethodsRateOverTheStep() {
    RunResult run = MadeUpRunOf(-1000, -1001, 1000, 0.01);
    window_->ShowRun(run);
    auto* tabs = window_->findChild<QTabWidget*>("PageControl1");
    TChartView* view = window_->StabilityView();
    QCOMPARE(view->objectName(), QString("ChartView3"));
    QCOMPARE(view->parentWidget()->objectName(), QString("TabSheet3"));
    QCOMPARE(tabs->tabText(2), QString("Устойчивость"));
    QVERIFY(view->chart()->series().isEmpty());  // computed when shown, not before
    tabs->setCurrentIndex(2);

    const QList<QLineSeries*> series = Series(view);
    const int methods = static_cast<int>(series.size()) - 2;
    QVERIFY(methods >= 2);
    QCOMPARE(series[0]->name(), QString("Прямоугольник"));
    QCOMPARE(series[1]->name(), QString("Трапеция"));
    QCOMPARE(view->chart()->title(), window_->ChartTitle());
    // The chart draws log10 h; the rectangle curve against its closed form.
    QLineSeries* rectangle = series[0];
    QVERIFY(rectangle->count() >= 200);
    QVERIFY(rectangle->at(0).x() <= std::log10(0.01 / 1000) + 1e-9);
    QVERIFY(rectangle->at(rectangle->count() - 1).x() >= std::log10(0.01 * 100) - 1e-9);
    for (const QPointF& point : rectangle->points()) {
      const double h = std::pow(10.0, point.x());
      const double expected = std::log(std::max(std::abs(1 - h), std::abs(1 - 1000 * h))) / h;
      QVERIFY2(std::abs(point.y() - expected) <= 1e-6 * std::max(1.0, std::abs(expected)),
               qPrintable(QString("h = %1: %2 against %3").arg(h).arg(point.y()).arg(expected)));
    }
    const QLineSeries* solution = series[methods];
    QCOMPARE(solution->name(), QString("Решение"));
    QCOMPARE(solution->pen().style(), Qt::DashLine);
    QVERIFY(std::abs(solution->at(0).y() + 1) < 1e-9);
    const QLineSeries* marker = series[methods + 1];
    QCOMPARE(marker->name(), QString("Шаг счёта h = 0,01"));
    QCOMPARE(marker->at(0).x(), std::log10(0.01));
    QCOMPARE(marker->at(1).x(), std::log10(0.01));
    QVERIFY(Axis(view, Qt::Vertical)->titleText() == QString("скорость роста, 1/t"));
    QVERIFY(Axis(view, Qt::Horizontal)->titleText() == QString("h"));
    // Decades in the general number format.
    const QStringList labels =
        qobject_cast<QCategoryAxis*>(Axis(view, Qt::Horizontal))->categoriesLabels();
    QVERIFY(labels.size() >= 3);
    for (const QString& label : labels) {
      const double decade = std::round(std::log10(QString(label).replace(',', '.').toDouble()));
      QVERIFY2(label == QString::fromStdString(torvik::FormatGeneral(std::pow(10.0, decade), ',')),
               qPrintable(labels.join(' ')));
    }
    QVERIFY2(labels.contains("0,001"), qPrintable(labels.join(' ')));

    // The readout gives h itself.
    QTest::qWait(20);  // the newly shown tab lays out its chart
    const QPointF point = rectangle->at(120);
    // Sent directly: QTest's mouse keeps the buttons of earlier tests' clicks in mind.
    const QPoint at = ViewPosition(view, point, rectangle);
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    const auto number = [](double value) {
      return QString::fromStdString(torvik::FormatGeneral(value, ','));
    };
    QCOMPARE(window_->CursorText(), QString("Прямоугольник: h = %1, скорость роста = %2")
                                        .arg(number(std::pow(10.0, point.x())), number(point.y())));

    // Shown, it follows the next run at once.
    run.Period = 0.001;
    window_->ShowRun(run);
    QCOMPARE(Series(view).back()->name(), QString("Шаг счёта h = 0,001"));
  }

  void LogTicksAreRoundValues_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QList<double>>("ticks");
    QTest::newRow("five decades") << 1e-5 << 1.0 << QList<double>{1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1};
    QTest::newRow("fifteen decades, every other")
        << 3e-13 << 2e2 << QList<double>{1e-12, 1e-10, 1e-8, 1e-6, 1e-4, 1e-2, 1, 100};
    QTest::newRow("within a decade") << 0.15 << 0.9 << QList<double>{0.2, 0.5};
    QTest::newRow("a narrow zoom")
        << 0.3 << 0.45 << QList<double>{0.3, 0.32, 0.34, 0.36, 0.38, 0.4, 0.42, 0.44};
  }
  void LogTicksAreRoundValues() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QList<double>, ticks);
    const std::vector<double> got = app::LogTicks(std::log10(low), std::log10(high), 8);
    QCOMPARE(got.size(), static_cast<std::size_t>(ticks.size()));
    for (std::size_t k = 0; k < got.size(); ++k)
      QVERIFY2(std::abs(got[k] / ticks[static_cast<qsizetype>(k)] - 1) < 1e-12,
               qPrintable(QString::number(got[k])));
  }

  void StabilityTabSaysWhyItIsEmpty_data() {
    QTest::addColumn<int>("maxLvl");
    QTest::addColumn<double>("period");
    QTest::addColumn<QString>("note");
    QTest::newRow("above the order limit") << 100 << 0.01 << "порядок уравнения выше 100";
    QTest::newRow("a step of zero") << 1 << 0.0 << "для шага h > 0";
  }
  void StabilityTabSaysWhyItIsEmpty() {
    QFETCH(int, maxLvl);
    QFETCH(double, period);
    QFETCH(QString, note);
    RunResult run = MadeUpRun(1000, period);
    run.equation.MaxLvl = maxLvl;
    run.equation.Coef[0] = -1;
    window_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
    window_->ShowRun(run);
    QVERIFY(window_->StabilityView()->chart()->series().isEmpty());
    const QString title = window_->StabilityView()->chart()->title();
    QVERIFY2(title.startsWith(window_->ChartTitle() + "<br>") && title.contains(note),
             qPrintable(title));
  }

  // Every method on the last run's equation, step and count, in the combo box's order.
  void ComparisonTabRunsEveryMethod() {
    RunResult run = MadeUpRunOf(-4, -0.5, 1000, 0.01);
    window_->ShowRun(run);
    auto* tabs = window_->findChild<QTabWidget*>("PageControl1");
    QTableWidget* table = window_->ComparisonTable();
    QCOMPARE(table->objectName(), QString("StringGrid1"));
    QCOMPARE(window_->ComparisonView()->objectName(), QString("ChartView4"));
    QCOMPARE(tabs->tabText(3), QString("Сравнение методов"));
    QVERIFY(!window_->Comparing() && table->rowCount() == 0);  // not before it is shown
    tabs->setCurrentIndex(3);
    QTRY_VERIFY(!window_->Comparing() && table->rowCount() > 0);

    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
      headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"Метод", "Наибольшая ошибка", "Относительная", "Порядок",
                                   "Устойчивость"}));
    QCOMPARE(table->rowCount(), static_cast<int>(torvik::kMethods.size()));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QList<QLineSeries*> series = Series(window_->ComparisonView());
    QCOMPARE(series.size(), table->rowCount() + 1);  // every method and the exact envelope
    const double orders[] = {1, 1, 1, 2, 4};
    for (int r = 0; r < table->rowCount(); ++r) {
      const auto method = torvik::kMethods[static_cast<std::size_t>(r)];
      QCOMPARE(table->item(r, 0)->text(), app::MethodName(method.method));
      QCOMPARE(series[r]->name(), app::MethodName(method.method));
      QVERIFY(!(table->item(r, 1)->flags() & Qt::ItemIsEditable));
      const double order = QString(table->item(r, 3)->text()).replace(',', '.').toDouble();
      QVERIFY2(std::abs(order - orders[r]) < 0.2, qPrintable(table->item(r, 3)->text()));
      QVERIFY(table->item(r, 2)->text().endsWith(" %"));
      QVERIFY(!table->item(r, 4)->text().isEmpty());
    }
    QCOMPARE(series.back()->name(), QString("Точное решение"));
    QCOMPARE(series.back()->pen().style(), Qt::DashLine);
    QCOMPARE(window_->ComparisonView()->chart()->title(), window_->ChartTitle());

    // While shown, the next finished run is compared at once: here a stiff one, where the
    // explicit methods leave the double range and say where.
    run.equation.Coef[0] = -1000;
    run.equation.Coef[1] = -1001;
    window_->ShowRun(run);
    QCOMPARE(table->rowCount(), 0);  // until the methods are done
    QTRY_VERIFY(!window_->Comparing() && table->rowCount() > 0);
    QVERIFY2(table->item(0, 1)->text().startsWith("Переполнение на шаге "),
             qPrintable(table->item(0, 1)->text()));
    QCOMPARE(table->item(0, 3)->text(), QString("—"));
    const int implicit = static_cast<int>(Method::ImplicitTrapezoid);
    QVERIFY(!table->item(implicit, 1)->text().startsWith("Переполнение"));
    QCOMPARE(table->item(implicit, 4)->text(), QString("Шаг устойчив"));
    QCOMPARE(Series(window_->ComparisonView()).size(), 2);  // the implicit trapezoid, the exact
  }

  // The methods run on their own state: the main window's run, picture and summator, and
  // the view's runs, stay as the last "Счет" left them.
  void ComparisonLeavesTheMainWindowAlone() {
    window_.reset();
    ProgramWindows program;
    TForm1* form1 = program.main.get();
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    EnterOscillator(form1);
    Click(form1, "BitBtn1");
    form1->OpenViewWindow();
    TViewWindow* view = form1->ViewWindow();
    const RunResult before = form1->Engine().LastResult();
    const double summator = form1->Engine().State().Summator;
    const QImage picture = form1->Picture().Image();
    view->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(3);
    QTRY_VERIFY(!view->Comparing() && view->ComparisonTable()->rowCount() > 0);
    const RunResult& after = form1->Engine().LastResult();
    QCOMPARE(after.ColumnPeak, before.ColumnPeak);
    QCOMPARE(after.method, before.method);
    QCOMPARE(form1->Engine().State().Summator, summator);
    QCOMPARE(form1->Picture().Image(), picture);
    QCOMPARE(view->Runs().size(), std::size_t{1});
  }

  void ComparisonTabAboveTheOrderLimitSaysWhy() {
    RunResult run = MadeUpRun(1000, 0.01);
    run.equation.MaxLvl = 100;
    run.equation.Coef[0] = -1;
    window_->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(3);
    window_->ShowRun(run);
    QVERIFY(!window_->Comparing());
    QCOMPARE(window_->ComparisonTable()->rowCount(), 0);
    QVERIFY(window_->ComparisonView()->chart()->title().contains("порядок уравнения выше 100"));
  }

  void SavesReadBack_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("png") << static_cast<int>(TViewWindow::SaveKind::Png);
    QTest::newRow("svg") << static_cast<int>(TViewWindow::SaveKind::Svg);
    QTest::newRow("csv") << static_cast<int>(TViewWindow::SaveKind::Csv);
  }
  void SavesReadBack() {
    QFETCH(int, kind);
    const RunResult first = MadeUpRun(100000, 1e-4);
    const RunResult second = MadeUpRun(100000, 1e-4, Method::Trapezoid, DisplayMode::Overlay, 2);
    window_->ShowRun(first);
    window_->ShowRun(second);
    QTemporaryDir dir;
    const QString path = dir.filePath("chart");
    window_->SetFileNameProvider([&](TViewWindow::SaveKind asked) {
      return static_cast<int>(asked) == kind ? path : QString();
    });
    MessageBoxWatcher watcher;
    const auto save = static_cast<TViewWindow::SaveKind>(kind);
    if (save == TViewWindow::SaveKind::Png) window_->Button1Click();
    if (save == TViewWindow::SaveKind::Svg) window_->Button2Click();
    if (save == TViewWindow::SaveKind::Csv) window_->Button3Click();
    QVERIFY(watcher.Seen().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    if (save == TViewWindow::SaveKind::Png) {
      const QImage image = QImage::fromData(bytes, "PNG");
      QCOMPARE(image.size(), view_->size() * view_->devicePixelRatio());
      int red = 0;
      for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx) red += image.pixelColor(xx, yy) == Qt::red;
      QVERIFY(red > 300);
    } else if (save == TViewWindow::SaveKind::Svg) {
      QXmlStreamReader xml(bytes);
      int paths = 0;
      while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"path") ++paths;
      QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
      QVERIFY(paths > 0);
    } else {
      const QList<QByteArray> lines = bytes.split('\n');
      QCOMPARE(lines.size(), kWidth + 2);  // header, 494 rows, the empty piece after the last LF
      QCOMPARE(lines[0], QByteArray("column,t_first,t_last,peak_1,peak_2,exact"));
      for (int c = 1; c <= kWidth; ++c) {
        const QList<QByteArray> fields = lines[c].split(',');
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields[0].toInt(), c);
        // Bit for bit: the text reads back as the very double.
        QCOMPARE(ParseDouble(fields[3]), first.ColumnPeak[static_cast<std::size_t>(c)]);
        QCOMPARE(ParseDouble(fields[4]), second.ColumnPeak[static_cast<std::size_t>(c)]);
        QCOMPARE(ParseDouble(fields[5]), 0.9 * second.ColumnPeak[static_cast<std::size_t>(c)]);
      }
      // Column 1 holds steps 102 to 303: t = k·h of each, to 17 digits.
      QVERIFY(lines[1].startsWith("1,0.010200000000000001,0.030300000000000001,"));
    }
  }

  // A column that no step of a run reached has no peak of that run: its field is empty,
  // not 0, as its times are; the exact envelope follows the last run's columns.
  void CsvLeavesColumnsWithoutAStepEmpty_data() {
    QTest::addColumn<QList<int>>("stepCounts");  // of the shown runs, in order
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<bool>>("filled");  // t_first, t_last, each peak, exact
    QTest::newRow("100 steps, an empty column")
        << QList<int>{100} << 6 << QList<bool>{false, false, false, false};
    QTest::newRow("100 steps, a reached column")
        << QList<int>{100} << 5 << QList<bool>{true, true, true, true};
    QTest::newRow("a full run, then 100 steps")
        << QList<int>{100000, 100} << 6 << QList<bool>{false, false, true, false, false};
    QTest::newRow("100 steps, then a full run")
        << QList<int>{100, 100000} << 6 << QList<bool>{true, true, false, true, true};
  }
  void CsvLeavesColumnsWithoutAStepEmpty() {
    QFETCH(QList<int>, stepCounts);
    QFETCH(int, column);
    QFETCH(QList<bool>, filled);
    std::vector<RunResult> runs;
    for (const int steps : stepCounts) runs.push_back(MadeUpRun(steps, 0.1));
    const std::vector<double> exact = MadeUpAnalysis(runs.back(), ',').exactEnvelope;
    const QList<QByteArray> lines =
        QByteArray::fromStdString(app::EnvelopeCsv(runs, exact)).split('\n');
    const QList<QByteArray> fields = lines[column].split(',');
    QCOMPARE(fields.size(), filled.size() + 1);
    QCOMPARE(fields[0].toInt(), column);
    for (qsizetype f = 0; f < filled.size(); ++f)
      QVERIFY2(fields[f + 1].isEmpty() != filled[f], lines[column].constData());
  }

  void FailedSaveNamesTheFileAndLeavesNothing() {
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/chart.png");
    window_->SetFileNameProvider([&](TViewWindow::SaveKind) { return path; });
    MessageBoxWatcher watcher;
    window_->Button1Click();
    QTRY_COMPARE(watcher.Seen().size(), 1);
    QCOMPARE(watcher.Seen().front().icon, QMessageBox::Critical);
    QCOMPARE(watcher.Seen().front().title, QString("Интегратор V7"));
    QVERIFY(watcher.Seen().front().text.contains(path));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  }

  // From the main window: "График…" in the plot's context menu, F2 and a double-click
  // open it; it follows each finished run and only then records the phase trajectory.
  void OpensFromTheMainWindowAndFollowsItsRuns() {
    window_.reset();
    ProgramWindows program;
    TForm1* form1 = program.main.get();
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    MessageBoxWatcher watcher;
    EnterOscillator(form1);
    Click(form1, "BitBtn1");
    QVERIFY(form1->Engine().LastResult().phase.empty());  // no view window, no trajectory
    QVERIFY(!form1->ViewWindow());

    auto* paintBox = form1->findChild<QWidget*>("PaintBox1");
    QCOMPARE(paintBox->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(paintBox->actions().size(), 1);
    QAction* open = paintBox->actions().front();
    QCOMPARE(open->text(), QString("График…"));
    QCOMPARE(open->shortcut(), QKeySequence(Qt::Key_F2));
    open->trigger();
    TViewWindow* view = form1->ViewWindow();
    QVERIFY(view && view->isVisible());
    QVERIFY(view->isWindow());
    QCOMPARE(view->windowTitle(), QString("Интегратор V7: график"));
    // The run made before it opened is shown.
    QCOMPARE(Series(view->EnvelopeView()).value(0)->count(), kWidth);

    // The next run: the same envelope, and its trajectory recorded.
    Click(form1, "BitBtn1");
    const RunResult& last = form1->Engine().LastResult();
    QVERIFY(!last.phase.empty());
    QCOMPARE(last.phase.front().y, 1.0);
    const QLineSeries* run = Series(view->EnvelopeView()).value(0);
    QCOMPARE(run->count(), kWidth);
    for (int c = 1; c <= kWidth; ++c)
      QCOMPARE(run->at(c - 1).y(), last.ColumnPeak[static_cast<std::size_t>(c)]);
    QCOMPARE(Axis(view->EnvelopeView(), Qt::Horizontal)->max(), 100000 * 1e-4);
    QCOMPARE(Series(view->PhaseView()).value(0)->count(), static_cast<int>(last.phase.size()));

    // A run that fails leaves the view as it was.
    form1->findChild<QLineEdit*>("Edit2")->setText("abc");
    Click(form1, "BitBtn1");
    QCOMPARE(watcher.Seen().size(), 1);
    QCOMPARE(view->Runs().size(), std::size_t{1});
    QCOMPARE(Series(view->EnvelopeView()).value(0)->at(0).y(), last.ColumnPeak[1]);

    // Closed, it no longer asks for the trajectory; F2 and a double-click bring it back.
    view->close();
    form1->findChild<QLineEdit*>("Edit2")->setText("1000");
    Click(form1, "BitBtn1");
    QVERIFY(form1->Engine().LastResult().phase.empty());
    form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1));
    QTest::keyClick(form1, Qt::Key_F2);
    QVERIFY(view->isVisible());
    QCOMPARE(Series(view->EnvelopeView()).value(0)->count(), kWidth);  // 1000 steps reach all
    view->close();
    QTest::mouseDClick(paintBox, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(view->isVisible());
    // A minimized view window comes back.
    view->showMinimized();
    open->trigger();
    QVERIFY(!(view->windowState() & Qt::WindowMinimized));

    // Disabled like the main window while help is shown.
    Click(form1, "BitBtn2");
    QVERIFY(!view->isEnabled());
    program.help->findChild<QPushButton*>("Button1")->click();
    QVERIFY(view->isEnabled());

    // Closing the main window closes it (the typed table is not kept).
    watcher.Answer(QMessageBox::Discard);
    form1->close();
    QVERIFY(!view->isVisible());
  }

  // An overflow in the main window is explained in the open view window, which keeps the
  // curves of the run before; the error box still shows.
  void MainWindowOverflowIsExplainedInTheViewWindow() {
    window_.reset();
    ProgramWindows program;
    TForm1* form1 = program.main.get();
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    MessageBoxWatcher watcher;
    // y'' = -1000y - 1001y' from y(0) = 1: the rectangle rule at h = 0,01 overflows.
    Enter(form1, "0", "-1000", "1");
    Enter(form1, "1", "-1001", "0");
    form1->findChild<QLineEdit*>("Edit1")->setText(QLocale().toString(0.001));
    form1->findChild<QLineEdit*>("Edit2")->setText("1000");
    Click(form1, "BitBtn1");
    form1->findChild<QAction*>()->trigger();
    TViewWindow* view = form1->ViewWindow();
    QVERIFY(view && view->isVisible());
    const QList<QPointF> before = Series(view->EnvelopeView()).value(0)->points();

    form1->findChild<QLineEdit*>("Edit1")->setText(QLocale().toString(0.01));
    Click(form1, "BitBtn1");
    QCOMPARE(watcher.Seen().size(), 1);
    QCOMPARE(watcher.Seen().front().text, QString("Floating point overflow"));
    const std::int64_t step = form1->Engine().LastFailure().value().failedAtStep;
    QCOMPARE(view->AnalysisText(),
             QString("Счёт остановлен переполнением на шаге %1 (t = %2). Численная "
                     "неустойчивость: уменьшите шаг до h < %3")
                 .arg(step)
                 .arg(QLocale().toString(static_cast<double>(step) * 0.01))
                 .arg(QLocale().toString(0.002)));
    QCOMPARE(Series(view->EnvelopeView()).value(0)->points(), before);
    watcher.Answer(QMessageBox::Discard);
    form1->close();
  }

  void CtrlCCopiesTheChart() {
    window_->ShowRun(MadeUpRun(100000, 1e-4));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), window_->ChartImage().size());
  }

 private:
  std::unique_ptr<TViewWindow> window_;
  TChartView* view_ = nullptr;
};

QTEST_MAIN(ViewWindowTest)

#include "view_window_test.moc"
