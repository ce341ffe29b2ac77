#pragma once
// What the view window shows of the analysis of a run: the exact envelope, the exact
// phase trajectory and one line of text with the run's error and the step's verdict.

#include <QPointF>
#include <QString>
#include <vector>

#include "engine/run_result.h"

namespace torvik::app {

struct ViewAnalysis {
  std::vector<double> exactEnvelope;  // index = column, 0..Width; empty when unavailable
  std::vector<QPointF> exactPhase;    // (y, y'); empty when unavailable
  QString line;                       // the text line under the chart
};

ViewAnalysis AnalyseForView(const RunResult& run, char decimalSeparator);

}  // namespace torvik::app
