#pragma once
// What the view window shows of the analysis of a run: the exact envelope, the exact
// phase trajectory and one line of text with the run's error and the step's verdict.

#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

#include "engine/run_result.h"

namespace torvik::app {

struct ViewAnalysis {
  std::vector<double> exactEnvelope;  // index = column, 0..Width; empty when unavailable
  std::vector<QPointF> exactPhase;    // (y, y'); empty when unavailable
  QString line;                       // the text line under the chart
};

// The window analyses each run as it arrives; above this order the analysis would hold
// the program up for a noticeable time (seconds at order 700), so it says why it is absent.
inline constexpr std::int32_t kViewOrderLimit = 100;

ViewAnalysis AnalyseForView(const RunResult& run, char decimalSeparator);

// "Переполнение на шаге 4321 (t = 43,21)".
QString FailureText(const FailedRun& run, char decimalSeparator);
// The line for a run that ended in a floating-point error: "Счёт остановлен переполнением
// на шаге 4321 (t = 43,21)." and the step's verdict.
QString FailedRunLine(const FailedRun& run, char decimalSeparator);

}  // namespace torvik::app
