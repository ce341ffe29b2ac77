/*
 * Puts the analysis results into two vocabularies: short ASCII codes through the Code overloads,
 * and Russian sentences through the *Text functions. A sentence is a fixed head plus a reason, put
 * together by Joined; where a value has to be shown, the caller's decimal separator is passed down
 * to the number formatting. OrderText and ErrorText hand over to ExactText when the exact solution
 * is what is missing, so its reasons are worded in one place. The functions keep no state between
 * calls. An empty text means that there is nothing to explain.
 */
#include "analysis_texts/analysis_texts.h"

#include <charconv>
#include <string>

#include "engine/numbers.h"

namespace torvik::analysis_texts {

using analysis::ErrorStatus;
using analysis::ExactStatus;
using analysis::OrderStatus;
using analysis::UndecidedReason;
using analysis::Verdict;

namespace {

// The heads end in a colon and a space, and the reasons below start in lower case, because Joined
// puts nothing between the two.
constexpr std::string_view kExactUnavailable = "Точное решение недоступно: ";
constexpr std::string_view kStabilityUnknown = "Устойчивость не определена: ";
constexpr std::string_view kOrderNotMeasured = "Порядок не измерен: ";
constexpr std::string_view kNotLoaded = "уравнение не загружено";
constexpr std::string_view kOutOfDoubleRange = "значения вне диапазона чисел double";
constexpr std::string_view kNoSteps = "счёт без шагов";
constexpr std::string_view kErrorUnknown = "Ошибка не определена: ";
constexpr std::string_view kRunFailed = "счёт остановлен ошибкой вычислений";

// Copies both views into a new string, so the result owns its text and further pieces can be added
// with +.
std::string Joined(std::string_view head, std::string_view tail) {
  return std::string(head) + std::string(tail);
}

std::string AboveOrderLimit(std::int32_t limit) {
  return "порядок уравнения выше " + std::to_string(limit);
}

// Takes loose fields instead of an ExactSolution because OrderText also describes the solution at
// half the step, whose status and discrepancy are stored in MeasuredOrder. orderLimit matters for
// OrderLimit alone, and discrepancy for Disagreement alone.
std::string ExactText(ExactStatus status, std::int32_t orderLimit, double discrepancy,
                      char separator) {
  switch (status) {
    case ExactStatus::Trusted:
      return {};
    case ExactStatus::NotLoaded:
      return Joined(kExactUnavailable, kNotLoaded);
    case ExactStatus::OutOfDoubleRange:
      return Joined(kExactUnavailable, kOutOfDoubleRange);
    case ExactStatus::Disagreement:
      return Joined(kExactUnavailable, "расхождение двойной и расширенной точности ") +
             FormatGeneral(discrepancy, separator) + " больше " +
             FormatGeneral(analysis::kTrustTolerance, separator);
    case ExactStatus::OrderLimit:
      return Joined(kExactUnavailable, AboveOrderLimit(orderLimit));
    case ExactStatus::NoSteps:
      return Joined(kExactUnavailable, kNoSteps);
  }
  return {};
}

}  // namespace

// The views returned by the Code overloads point to string literals, so a caller may keep them.
// The spellings go into the JSON: rewording one changes the output format, while the Russian
// sentences can be reworded freely.
std::string_view Code(ExactStatus status) {
  switch (status) {
    case ExactStatus::Trusted:
      return "trusted";
    case ExactStatus::NotLoaded:
      return "not-loaded";
    case ExactStatus::OutOfDoubleRange:
      return "out-of-double-range";
    case ExactStatus::Disagreement:
      return "precision-disagreement";
    case ExactStatus::OrderLimit:
      return "order-limit";
    case ExactStatus::NoSteps:
      return "no-steps";
  }
  return {};
}

std::string_view Code(Verdict verdict) {
  switch (verdict) {
    case Verdict::Stable:
      return "stable";
    case Verdict::ReduceStep:
      return "reduce-step";
    case Verdict::Grows:
      return "grows";
    case Verdict::Damps:
      return "damps";
    case Verdict::Undecided:
      return "undecided";
  }
  return {};
}

std::string_view Code(UndecidedReason reason) {
  switch (reason) {
    // The same empty text as for a value that no case matches, so the two cannot be told apart by
    // the code.
    case UndecidedReason::None:
      return "";
    case UndecidedReason::NotLoaded:
      return "not-loaded";
    case UndecidedReason::OutOfDoubleRange:
      return "out-of-double-range";
    case UndecidedReason::OrderLimit:
      return "order-limit";
    case UndecidedReason::EstimatesDisagree:
      return "estimates-disagree";
  }
  return {};
}

std::string_view Code(OrderStatus status) {
  switch (status) {
    case OrderStatus::Measured:
      return "measured";
    case OrderStatus::NotAsked:
      return "not-asked";
    case OrderStatus::ExactUnavailable:
      return "exact-unavailable";
    case OrderStatus::StepCountOutOfRange:
      return "step-count-out-of-range";
    // Shares its spelling with ExactStatus::OutOfDoubleRange and others, so a code has meaning
    // only together with the field it was written for.
    case OrderStatus::ReplayOutOfDoubleRange:
      return "out-of-double-range";
    case OrderStatus::UnstableStep:
      return "unstable-step";
    case OrderStatus::ZeroError:
      return "zero-error";
    case OrderStatus::RoundingLevel:
      return "rounding-level";
    case OrderStatus::ErrorNotFalling:
      return "error-not-falling";
    case OrderStatus::NoSteps:
      return "no-steps";
    case OrderStatus::RunFailed:
      return "run-failed";
  }
  return {};
}

std::string_view Code(ErrorStatus status) {
  switch (status) {
    case ErrorStatus::Measured:
      return "measured";
    case ErrorStatus::ExactUnavailable:
      return "exact-unavailable";
    case ErrorStatus::ReplayOutOfDoubleRange:
      return "out-of-double-range";
    case ErrorStatus::RunFailed:
      return "run-failed";
  }
  return {};
}

// Works like the general format of printf: trailing zeros are dropped, and exponent notation
// starts when the exponent is below -4 or reaches the digit count. With 2 digits 15 stays "15",
// but 150 becomes "1.5e+02" and leaves here as "1,5E2".
std::string FormatSignificant(double value, int digits, char decimalSeparator) {
  char buffer[64];
  // to_chars ignores the locale and writes no terminating zero, so the point is replaced by hand
  // below and the loop runs up to this pointer. With the 2 and 6 digits asked for in this file,
  // the longest text has the form "-1.23457e-308", 13 characters.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
  // "4.3e+10" -> "4,3E10": the general format's own notation.
  std::string text;
  for (const char* p = buffer; p < end; ++p) {
    if (*p == '.') {
      text += decimalSeparator;
    } else if (*p == 'e') {
      // The exponent comes as a sign and at least two digits. A minus is kept, a plus is dropped,
      // and leading zeros are skipped up to the last digit: "1.23e-05" becomes "1,23E-5".
      text += 'E';
      ++p;
      if (*p == '-') text += '-';
      ++p;
      while (p + 1 != end && *p == '0') ++p;
      // The remaining exponent digits are copied in one go, and the break keeps the outer loop
      // from adding them again.
      text.append(p, static_cast<std::size_t>(end - p));
      break;
    } else {
      // Digits and a leading minus pass through here, and so does the "inf" written for an
      // infinite value.
      text += *p;
    }
  }
  return text;
}

std::string ExactText(const analysis::ExactSolution& exact, char decimalSeparator) {
  return ExactText(exact.status, exact.orderLimit, exact.discrepancy, decimalSeparator);
}

// Works in two stages: a decided verdict returns from the first switch, and Undecided leaves it
// for the second, which names the reason.
std::string VerdictText(const analysis::Stability& stability, char decimalSeparator) {
  switch (stability.verdict) {
    case Verdict::Stable: {
      std::string text = "Шаг устойчив";
      // Growth is transient only where the map decays in the end.
      if (stability.transientGrowth > analysis::kTransientGrowthNotice &&
          stability.spectralRadius <= 1) {
        // Two digits are enough for a size: a growth of 12.34 reads "12", one of 340 reads
        // "3,4E2".
        text += "; переходный рост до " +
                FormatSignificant(stability.transientGrowth, 2, decimalSeparator) + " раз";
      }
      return text;
    }
    case Verdict::ReduceStep:
      // largestStableStep is optional; an empty one is written as 0 instead of throwing.
      return "Численная неустойчивость: уменьшите шаг до h < " +
             FormatGeneral(stability.largestStableStep.value_or(0), decimalSeparator);
    case Verdict::Grows:
      return "Численная неустойчивость: метод растёт быстрее решения";
    case Verdict::Damps:
      return "Численное затухание: метод затухает, а решение нет";
    case Verdict::Undecided:
      break;
  }
  switch (stability.undecided) {
    case UndecidedReason::NotLoaded:
      return Joined(kStabilityUnknown, kNotLoaded);
    case UndecidedReason::OrderLimit:
      return Joined(kStabilityUnknown, AboveOrderLimit(stability.orderLimit));
    // Both radii are shown with six digits, so that the reader can compare the estimates; a
    // smaller difference prints as two equal numbers.
    case UndecidedReason::EstimatesDisagree:
      return Joined(kStabilityUnknown, "спектральный радиус по собственным значениям ") +
             FormatSignificant(stability.spectralRadius, 6, decimalSeparator) +
             ", по степеням матрицы шага " +
             FormatSignificant(stability.powerSpectralRadius, 6, decimalSeparator);
    // None shares the closing sentence with OutOfDoubleRange, so an undecided verdict still gets a
    // reason.
    case UndecidedReason::None:
    case UndecidedReason::OutOfDoubleRange:
      break;
  }
  return Joined(kStabilityUnknown, kOutOfDoubleRange);
}

// Measured and NotAsked both give an empty text; a caller that must tell them apart needs the
// status or its Code.
std::string OrderText(const analysis::RunAnalysis& analysis, char decimalSeparator) {
  const analysis::MeasuredOrder& order = analysis.measuredOrder;
  switch (order.status) {
    case OrderStatus::Measured:
    case OrderStatus::NotAsked:
      return {};
    case OrderStatus::ExactUnavailable:
      // At h the exact solution's own reason; at h/2 the same, said of the order.
      if (!analysis.exact.Trusted()) return ExactText(analysis.exact, decimalSeparator);
      // ExactText brings its own head, so the sentence has two: "Порядок не измерен: Точное
      // решение недоступно: счёт без шагов". The order limit is taken from the solution at h, the
      // status and discrepancy from the one at h/2.
      return Joined(kOrderNotMeasured, ExactText(order.halfStepExact, analysis.exact.orderLimit,
                                                 order.halfStepDiscrepancy, decimalSeparator));
    case OrderStatus::StepCountOutOfRange:
      // The bounds are typed into the sentence, not taken from a constant, so they must be kept
      // equal to those of the check that sets this status.
      return Joined(kOrderNotMeasured, "число шагов вне 1..1073741823");
    case OrderStatus::ReplayOutOfDoubleRange:
      return Joined(kOrderNotMeasured, kOutOfDoubleRange);
    case OrderStatus::UnstableStep:
      return Joined(kOrderNotMeasured, "шаг неустойчив, ошибка растёт вместе с методом");
    case OrderStatus::ZeroError:
      return Joined(kOrderNotMeasured, "ошибка счёта равна нулю");
    case OrderStatus::RoundingLevel:
      return Joined(kOrderNotMeasured, "ошибка счёта на уровне округления");
    case OrderStatus::ErrorNotFalling:
      return Joined(kOrderNotMeasured, "ошибка не убывает при вдвое меньшем шаге");
    case OrderStatus::NoSteps:
      return Joined(kOrderNotMeasured, kNoSteps);
    case OrderStatus::RunFailed:
      return Joined(kOrderNotMeasured, kRunFailed);
  }
  return {};
}

std::string_view Code(FloatErrorKind kind) {
  switch (kind) {
    case FloatErrorKind::Overflow:
      return "overflow";
    case FloatErrorKind::InvalidOperation:
      return "invalid-operation";
  }
  return {};
}

std::string StoppedRunText(const FailedRun& run, char decimalSeparator) {
  // A two-way choice: a kind other than Overflow reads as an invalid operation, so a new
  // FloatErrorKind needs its own wording here as well as in Code.
  const char* cause =
      run.kind == FloatErrorKind::Overflow ? "переполнением" : "недопустимой операцией";
  // The step number is widened before the multiplication, so the product is formed in long double.
  // Step 4321 with a Period of 0.01 gives t = 43.21.
  const long double t = static_cast<long double>(run.failedAtStep) * run.Period;
  return std::string("Счёт остановлен ") + cause + " на шаге " + std::to_string(run.failedAtStep) +
         " (t = " + FormatGeneral(t, decimalSeparator) + ").";
}

std::string ErrorText(const analysis::RunAnalysis& analysis, char decimalSeparator) {
  switch (analysis.errorStatus) {
    case ErrorStatus::Measured:
      return {};
    case ErrorStatus::ExactUnavailable:
      // No kErrorUnknown head here: the sentence about the exact solution stands alone, as it does
      // in OrderText for the solution at h.
      return ExactText(analysis.exact, decimalSeparator);
    case ErrorStatus::ReplayOutOfDoubleRange:
      return Joined(kErrorUnknown, "повтор счёта вышел из диапазона чисел double");
    case ErrorStatus::RunFailed:
      return Joined(kErrorUnknown, kRunFailed);
  }
  return {};
}

}  // namespace torvik::analysis_texts
