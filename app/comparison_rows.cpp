#include "app/comparison_rows.h"

#include <cmath>

#include "app/view_analysis.h"
#include "app/view_data.h"
#include "engine/numbers.h"

namespace torvik::app {

namespace {

const QString kNone = QStringLiteral("—");

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString FailureText(const FailedRun& failure, char decimalSeparator) {
  const QString what = failure.kind == FloatErrorKind::Overflow
                           ? QStringLiteral("Переполнение")
                           : QStringLiteral("Недопустимая операция");
  const double t = static_cast<double>(failure.failedAtStep) * failure.Period;
  return QStringLiteral("%1 на шаге %2 (t = %3)")
      .arg(what)
      .arg(failure.failedAtStep)
      .arg(std::isfinite(t) ? QString::fromStdString(FormatGeneral(t, decimalSeparator)) : kNone);
}

std::vector<ComparisonRow> ComparisonRows(const std::vector<analysis::MethodRun>& runs,
                                          char decimalSeparator) {
  std::vector<ComparisonRow> rows;
  rows.reserve(runs.size());
  for (const analysis::MethodRun& run : runs) {
    const analysis::RunAnalysis& analysed = run.analysis;
    ComparisonRow& row = rows.emplace_back();
    row.method = MethodName(run.method);
    row.error = row.relative = row.order = kNone;
    row.verdict = FromUtf8(analysed.stability.verdictText);
    if (run.failure) {
      row.error = FailureText(*run.failure, decimalSeparator);
      continue;
    }
    if (analysed.error) {
      row.error = BriefNumber(analysed.error->absolute, decimalSeparator);
      if (std::isfinite(analysed.error->relative))
        row.relative = BriefNumber(100 * analysed.error->relative, decimalSeparator) + " %";
    } else {
      row.why = FromUtf8(analysed.exact.reason);
    }
    if (analysed.measuredOrder) {
      if (analysed.measuredOrder->order)
        row.order = BriefNumber(*analysed.measuredOrder->order, decimalSeparator);
      else if (row.why.isEmpty())
        row.why = FromUtf8(analysed.measuredOrder->reason);
    }
  }
  return rows;
}

}  // namespace torvik::app
