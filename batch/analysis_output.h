#pragma once
// What torvik-batch writes of a run's analysis: the CSV with the exact envelope beside the
// run's (--exact) and the analysis as one JSON document (--analysis).

#include <QByteArray>
#include <string>

#include "analysis/analysis.h"
#include "engine/run_result.h"

namespace torvik::batch {

// "column,peak,exact" for columns 1..Width, "yrange,VALUE", then "error,ABSOLUTE,RELATIVE".
// `analysis` has a trusted exact solution.
std::string ExactCsvText(const RunResult& result, const analysis::RunAnalysis& analysis);

// One JSON document, indented, ending in a line break.
QByteArray AnalysisJson(const RunResult& result, const analysis::RunAnalysis& analysis);

}  // namespace torvik::batch
