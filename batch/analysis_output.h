#pragma once
// What torvik-batch writes of a run's analysis as one JSON document (--analysis).

#include <QByteArray>

#include "analysis/analysis.h"
#include "engine/run_result.h"

namespace torvik::batch {

// One JSON document, indented, ending in a line break; its texts with `separator`.
QByteArray AnalysisJson(const RunResult& result, const analysis::RunAnalysis& analysis,
                        char separator);
// The same for a run that ended in a floating-point error ("outcome" "overflow" or
// "invalid-operation", "failedAtStep").
QByteArray AnalysisJson(const FailedRun& run, const analysis::RunAnalysis& analysis,
                        char separator);

}  // namespace torvik::batch
