#include "app/comparison_rows.h"

#include <cmath>

#include "analysis_texts/analysis_texts.h"
#include "app/view_analysis.h"
#include "app/view_data.h"
#include "engine/numbers.h"

namespace torvik::app {

namespace {

const QString kNone = QStringLiteral("—");

QString Brief(double value, char decimalSeparator) {
  return QString::fromStdString(analysis_texts::FormatSignificant(value, 3, decimalSeparator));
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::vector<ComparisonRow> ComparisonRows(const std::vector<analysis::MethodRun>& runs,
                                          char decimalSeparator) {
  std::vector<ComparisonRow> rows;
  rows.reserve(runs.size());
  for (const analysis::MethodRun& run : runs) {
    const analysis::RunAnalysis& analysed = run.analysis;
    ComparisonRow& row = rows.emplace_back();
    row.method = MethodName(run.method);
    row.error = row.relative = row.order = kNone;
    row.verdict = FromUtf8(analysis_texts::VerdictText(analysed.stability, decimalSeparator));
    if (run.failure) {
      row.error = FailureText(*run.failure, decimalSeparator);
      continue;
    }
    if (analysed.error) {
      row.error = Brief(analysed.error->absolute, decimalSeparator);
      if (analysed.error->relative)
        row.relative = Brief(100 * *analysed.error->relative, decimalSeparator) + " %";
    } else {
      row.why = FromUtf8(analysis_texts::ErrorText(analysed, decimalSeparator));
    }
    if (analysed.measuredOrder.order)
      row.order = Brief(*analysed.measuredOrder.order, decimalSeparator);
    else if (row.why.isEmpty())
      row.why = FromUtf8(analysis_texts::OrderText(analysed, decimalSeparator));
  }
  return rows;
}

}  // namespace torvik::app
