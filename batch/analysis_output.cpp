#include "batch/analysis_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "analysis_texts/analysis_texts.h"

#include "equations/locale_numbers.h"
#include "plot/equation_title.h"

namespace torvik::batch {

namespace {

using analysis_texts::Code;

// JSON has no infinity: a figure that is not finite, or that is missing, is null.
QJsonValue Number(double value) {
  return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}
QJsonValue Number(const std::optional<double>& value) {
  return value ? Number(*value) : QJsonValue(QJsonValue::Null);
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject ExactObject(const analysis::ExactSolution& exact, char separator) {
  QJsonObject object{{"trusted", exact.Trusted()},
                     {"sampled", exact.sampled},
                     {"stride", static_cast<double>(exact.stride)},
                     {"discrepancy", Number(exact.discrepancy)}};
  if (!exact.Trusted()) {
    object["reasonCode"] = Text(Code(exact.status));
    object["reason"] = Text(analysis_texts::ExactText(exact, separator));
  }
  return object;
}

QJsonArray RootArray(const std::vector<analysis::Root>& roots) {
  QJsonArray array;
  for (const analysis::Root& root : roots) {
    array.append(QJsonObject{{"re", Number(root.value.real())},
                             {"im", Number(root.value.imag())},
                             {"multiplicity", root.multiplicity}});
  }
  return array;
}

QJsonObject StabilityObject(const analysis::Stability& stability, char separator) {
  QJsonObject object{{"roots", RootArray(stability.roots)},
                     {"trueGrowth", Number(stability.trueGrowth)},
                     {"spectralRadius", Number(stability.spectralRadius)},
                     {"powerSpectralRadius", Number(stability.powerSpectralRadius)},
                     {"transientGrowth", Number(stability.transientGrowth)},
                     {"verdictCode", Text(Code(stability.verdict))},
                     {"verdict", Text(analysis_texts::VerdictText(stability, separator))}};
  if (stability.verdict == analysis::Verdict::Undecided)
    object["undecidedCode"] = Text(Code(stability.undecided));
  if (stability.largestStableStep) object["largestStableStep"] = *stability.largestStableStep;
  return object;
}

QJsonObject ErrorObject(const analysis::RunError& error) {
  return {{"absolute", Number(error.absolute)}, {"relative", Number(error.relative)}};
}

// The parts every analysis has; `run` describes the run, `equation` is its equation.
QByteArray Document(QJsonObject run, const LoadedEquation& equation,
                    const analysis::RunAnalysis& analysis, char separator) {
  run["order"] = analysis.order;
  QJsonObject document{{"run", run},
                       {"trustedOrder", analysis::kTrustedOrder},
                       {"exact", ExactObject(analysis.exact, separator)},
                       {"stability", StabilityObject(analysis.stability, separator)}};
  document["equation"] = plot::EquationTitle(equation, separator);
  if (analysis.error) {
    document["error"] = ErrorObject(*analysis.error);
  } else if (analysis.exact.Trusted() && analysis.errorStatus != analysis::ErrorStatus::RunFailed) {
    document["error"] = QJsonValue::Null;
    document["errorReasonCode"] = Text(Code(analysis.errorStatus));
    document["errorReason"] = Text(analysis_texts::ErrorText(analysis, separator));
  }
  if (analysis.envelopeError) document["envelopeError"] = ErrorObject(*analysis.envelopeError);
  const analysis::MeasuredOrder& measured = analysis.measuredOrder;
  if (measured.status != analysis::OrderStatus::NotAsked &&
      measured.status != analysis::OrderStatus::RunFailed) {
    QJsonObject order{{"order", Number(measured.order)},
                      {"errorStep", Number(measured.errorStep)},
                      {"errorHalfStep", Number(measured.errorHalfStep)}};
    if (!measured.order) {
      order["reasonCode"] = Text(Code(measured.status));
      order["reason"] = Text(analysis_texts::OrderText(analysis, separator));
    }
    document["measuredOrder"] = order;
  }
  return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QJsonObject RunObject(std::string_view outcome, Method method, double step, std::int32_t steps) {
  return {{"outcome", Text(outcome)},
          {"method", Text(Describe(method).name)},
          {"step", step},
          {"steps", steps}};
}

}  // namespace

QByteArray AnalysisJson(const RunResult& result, const analysis::RunAnalysis& analysis,
                        char separator) {
  return Document(RunObject("finished", result.method, result.Period, result.StepCount),
                  result.equation, analysis, separator);
}

QByteArray AnalysisJson(const FailedRun& run, const analysis::RunAnalysis& analysis,
                        char separator) {
  QJsonObject object = RunObject(Code(run.kind), run.method, run.Period, run.StepCount);
  object["failedAtStep"] = static_cast<double>(run.failedAtStep);
  return Document(object, run.equation, analysis, separator);
}

}  // namespace torvik::batch
