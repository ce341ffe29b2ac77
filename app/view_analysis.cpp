#include "app/view_analysis.h"

namespace torvik::app {

ViewAnalysis AnalyseForView(const RunResult& /*run*/, char /*decimalSeparator*/) {
  ViewAnalysis analysis;
  analysis.line = QStringLiteral("Точное решение недоступно: анализ не подключён");
  return analysis;
}

}  // namespace torvik::app
