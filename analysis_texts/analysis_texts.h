#pragma once
// The analysis at the edge: its codes as the JSON names them and its results as the
// sentences the user reads, with the locale's decimal separator. The library itself
// returns codes and figures only.

#include <string>
#include <string_view>

#include "analysis/analysis.h"

namespace torvik::analysis_texts {

// The codes of --analysis's JSON ("reduce-step", "order-limit", ...).
std::string_view Code(analysis::ExactStatus status);
std::string_view Code(analysis::Verdict verdict);
std::string_view Code(analysis::UndecidedReason reason);
std::string_view Code(analysis::OrderStatus status);
std::string_view Code(analysis::ErrorStatus status);
std::string_view Code(FloatErrorKind kind);  // a failed run's "outcome"

// `digits` significant digits in the general format's notation ("4,3E10", "0,92", "15").
std::string FormatSignificant(double value, int digits, char decimalSeparator);

// "Точное решение недоступно: …" for an exact solution that is not trusted, else "".
std::string ExactText(const analysis::ExactSolution& exact, char decimalSeparator);

// "Шаг устойчив", "Численная неустойчивость: уменьшите шаг до h < 0,02", … with the
// transient growth where it is worth a word.
std::string VerdictText(const analysis::Stability& stability, char decimalSeparator);

// Why the measured order is missing ("Порядок не измерен: …"), or "" where it is there or
// was not asked for.
std::string OrderText(const analysis::RunAnalysis& analysis, char decimalSeparator);

// "Счёт остановлен переполнением на шаге 4321 (t = 43,21)." for a run that ended in a
// floating-point error.
std::string StoppedRunText(const FailedRun& run, char decimalSeparator);

// Why the run's error is missing, or "" where it is there.
std::string ErrorText(const analysis::RunAnalysis& analysis, char decimalSeparator);

}  // namespace torvik::analysis_texts
