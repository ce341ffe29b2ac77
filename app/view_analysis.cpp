/*
 * Turns a finished or failed run into the text line and exact curves that a window can show.
 * AnalyseForView runs the analysis once and copies out the exact envelope and phase only when the
 * exact solution is trusted; the step's verdict ends the line in each case. FailedRunLine has no
 * curves to offer and joins the stop message to the verdict. Nothing is kept between calls, and
 * each number is written with the caller's decimal separator.
 */
#include "app/view_analysis.h"

#include <charconv>
#include <cmath>
#include <string>

#include "analysis/analysis.h"
#include "analysis_texts/analysis_texts.h"
#include "engine/errors.h"
#include "engine/numbers.h"

namespace torvik::app {
namespace {

// Three significant digits are what a reader compares; the general format writes them.
QString Brief(double value, char decimalSeparator) {
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 3).ptr;
  // Starts as the full value, so a failed parse would still show a number. For 0.0123456 the
  // buffer holds 0.0123, and that is what FormatGeneral then writes with the user's separator.
  double rounded = value;
  std::from_chars(buffer, end, rounded);  // not strtod: the user's locale has no say here
  return QString::fromStdString(FormatGeneral(rounded, decimalSeparator));
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ViewAnalysis AnalyseForView(const RunResult& run, char decimalSeparator) {
  ViewAnalysis view;
  analysis::AnalysisOptions options;
  options.orderLimit = kViewOrderLimit;
  const analysis::RunAnalysis result = analysis::AnalyseRun(run, options);
  const QString verdict = FromUtf8(analysis_texts::VerdictText(result.stability, decimalSeparator));
  // Without a trusted exact solution both curves stay empty, which the charts read as nothing to
  // draw.
  if (!result.exact.Trusted()) {
    view.line = FromUtf8(analysis_texts::ExactText(result.exact, decimalSeparator)) +
                QStringLiteral(". ") + verdict;
    return view;
  }
  // Columns 0..width are width + 1 values, hence the + 1 in the copy; the clamp keeps the last
  // index below kLevelCount.
  const int width = std::clamp(run.Width, 0, kLevelCount - 1);
  view.exactEnvelope.assign(result.exact.envelope.begin(),
                            result.exact.envelope.begin() + width + 1);
  view.exactPhase.reserve(result.exact.phase.size());
  for (const PhasePoint& p : result.exact.phase) view.exactPhase.emplace_back(p.y, p.dy);

  if (!result.error) {
    view.line = FromUtf8(analysis_texts::ErrorText(result, decimalSeparator)) +
                QStringLiteral(". ") + verdict;
    return view;
  }
  QString error =
      QStringLiteral("Наибольшая ошибка %1").arg(Brief(result.error->absolute, decimalSeparator));
  if (result.error->relative)
    error += QStringLiteral(" (%1 %)").arg(Brief(100 * *result.error->relative, decimalSeparator));
  if (result.exact.sampled)
    error += QStringLiteral(", точное решение по каждому %1-му шагу").arg(result.exact.stride);
  view.line = error + QStringLiteral(". ") + verdict;
  return view;
}

QString FailureText(const FailedRun& run, char decimalSeparator) {
  // The product is taken in doubles and can still overflow for a huge step; the text then shows a
  // dash for t.
  const double t = static_cast<double>(run.failedAtStep) * run.Period;
  return QStringLiteral("%1 на шаге %2 (t = %3)")
      .arg(run.kind == FloatErrorKind::Overflow ? QStringLiteral("Переполнение")
                                                : QStringLiteral("Недопустимая операция"))
      .arg(run.failedAtStep)
      .arg(std::isfinite(t) ? QString::fromStdString(FormatGeneral(t, decimalSeparator))
                            : QStringLiteral("—"));
}

QString FailedRunLine(const FailedRun& run, char decimalSeparator) {
  const analysis::Stability stability =
      analysis::AnalyseFailedRun(run, {.orderLimit = kViewOrderLimit}).stability;
  return FromUtf8(analysis_texts::StoppedRunText(run, decimalSeparator)) + QStringLiteral(" ") +
         FromUtf8(analysis_texts::VerdictText(stability, decimalSeparator));
}

}  // namespace torvik::app
