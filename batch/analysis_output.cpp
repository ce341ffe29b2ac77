/*
 * Builds the JSON text of one run's analysis from figures computed elsewhere; nothing is
 * calculated or kept here. AnalysisJson assembles the top-level object, taking the exact-solution
 * and stability parts from two helpers, and serialises it at the end. Parts held as optionals are
 * added only when they have a value, so a reader must expect missing keys as well as null figures.
 */
#include "batch/analysis_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace torvik::batch {

namespace {

// JSON has no infinity: a figure that is not finite is null.
QJsonValue Number(double value) {
  return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonObject ExactObject(const analysis::ExactSolution& exact) {
  // The stride goes in as a double, which holds whole numbers exactly up to 2^53.
  QJsonObject object{{"trusted", exact.trusted},
                     {"sampled", exact.sampled},
                     {"stride", static_cast<double>(exact.stride)},
                     {"discrepancy", Number(exact.discrepancy)}};
  if (!exact.trusted) object["reason"] = QString::fromStdString(exact.reason);
  return object;
}

QJsonObject StabilityObject(const analysis::Stability& stability) {
  QJsonArray roots;
  // JSON has no complex type, so a root 0.5-2i becomes {"re": 0.5, "im": -2}; with no roots the
  // array is empty but still written.
  for (const std::complex<double>& root : stability.roots)
    roots.append(QJsonObject{{"re", Number(root.real())}, {"im", Number(root.imag())}});
  QJsonObject object{{"roots", roots},
                     {"trueGrowth", Number(stability.trueGrowth)},
                     {"spectralRadius", Number(stability.spectralRadius)},
                     {"verdict", QString::fromStdString(stability.verdictText)}};
  if (stability.largestStableStep) object["largestStableStep"] = *stability.largestStableStep;
  return object;
}

}  // namespace

QByteArray AnalysisJson(const RunResult& result, const analysis::RunAnalysis& analysis) {
  QJsonObject run{{"order", analysis.order},
                  {"method", QString::fromStdString(std::string(Describe(result.method).name))},
                  {"step", result.Period},
                  {"steps", result.StepCount}};
  QJsonObject document{{"run", run},
                       {"trustedOrder", analysis::kTrustedOrder},
                       {"exact", ExactObject(analysis.exact)},
                       {"stability", StabilityObject(analysis.stability)}};
  if (analysis.error) {
    document["error"] = QJsonObject{{"absolute", Number(analysis.error->absolute)},
                                    {"relative", Number(analysis.error->relative)}};
  }
  if (analysis.measuredOrder) {
    const analysis::MeasuredOrder& measured = *analysis.measuredOrder;
    // Unlike "error", a missing order keeps its key as null, and "reason" then tells it from an
    // order that was measured but is not finite.
    QJsonObject order{{"order", measured.order ? Number(*measured.order) : QJsonValue()},
                      {"errorStep", Number(measured.errorStep)},
                      {"errorHalfStep", Number(measured.errorHalfStep)}};
    if (!measured.order) order["reason"] = QString::fromStdString(measured.reason);
    document["measuredOrder"] = order;
  }
  // QJsonObject sorts its keys, so "error", though added late, is printed first and "trustedOrder"
  // last.
  return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

}  // namespace torvik::batch
