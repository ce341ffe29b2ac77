// The analysis at the edge: the general format with few digits, the JSON's codes, and the
// sentences built from codes and figures with the locale's separator.

#include <gtest/gtest.h>

#include <string>

#include "analysis/analysis.h"
#include "analysis_texts/analysis_texts.h"

namespace torvik::analysis_texts {
namespace {

using analysis::ExactSolution;
using analysis::ExactStatus;
using analysis::Stability;
using analysis::UndecidedReason;
using analysis::Verdict;

// Both notations are pinned on each side of their switch. With two digits 15 stays plain, while
// 1234 needs more than two and becomes 1,2E3; on the small side 0.00012 is still plain and 1e-5 is
// not. Trailing zeros are dropped, so 1e-5 gives 1E-5.
TEST(AnalysisTexts, FormatSignificantInTheGeneralNotation) {
  struct Case {
    double value;
    int digits;
    char separator;
    const char* text;
  };
  for (const auto& [value, digits, separator, text] : {
           Case{4.3e10, 2, ',', "4,3E10"},
           Case{4.26e10, 2, '.', "4.3E10"},
           Case{15, 2, ',', "15"},
           Case{1234, 2, ',', "1,2E3"},
           Case{0.92, 2, ',', "0,92"},
           Case{0.00012, 2, ',', "0,00012"},
           Case{1e-5, 2, ',', "1E-5"},
           Case{1.0033149, 6, ',', "1,00331"},
       }) {
    EXPECT_EQ(FormatSignificant(value, digits, separator), text) << value;
  }
}

// The expected strings are literals, so renaming an enumerator leaves the JSON unchanged, while an
// altered code fails here. A code need not repeat its enumerator: Disagreement is written as
// precision-disagreement.
TEST(AnalysisTexts, CodesOfTheJson) {
  EXPECT_EQ(Code(Verdict::Stable), "stable");
  EXPECT_EQ(Code(Verdict::ReduceStep), "reduce-step");
  EXPECT_EQ(Code(Verdict::Grows), "grows");
  EXPECT_EQ(Code(Verdict::Damps), "damps");
  EXPECT_EQ(Code(Verdict::Undecided), "undecided");
  EXPECT_EQ(Code(ExactStatus::Disagreement), "precision-disagreement");
  EXPECT_EQ(Code(ExactStatus::NoSteps), "no-steps");
  EXPECT_EQ(Code(UndecidedReason::EstimatesDisagree), "estimates-disagree");
  EXPECT_EQ(Code(FloatErrorKind::InvalidOperation), "invalid-operation");
  EXPECT_EQ(Code(analysis::OrderStatus::ErrorNotFalling), "error-not-falling");
}

struct ExactTextCase {
  ExactStatus status;
  char separator;
  const char* text;
};

TEST(AnalysisTexts, ExactSolutionsThatAreNotTrusted) {
  for (const auto& [status, separator, text] : {
           ExactTextCase{ExactStatus::Trusted, ',', ""},
           ExactTextCase{ExactStatus::NotLoaded, ',',
                         "Точное решение недоступно: уравнение не загружено"},
           ExactTextCase{ExactStatus::Disagreement, ',',
                         "Точное решение недоступно: расхождение двойной и расширенной точности "
                         "2,5E-7 больше 1E-9"},
           ExactTextCase{ExactStatus::Disagreement, '.',
                         "Точное решение недоступно: расхождение двойной и расширенной точности "
                         "2.5E-7 больше 1E-9"},
           ExactTextCase{ExactStatus::OrderLimit, ',',
                         "Точное решение недоступно: порядок уравнения выше 100"},
       }) {
    // Every case gets the same two figures, so the status alone selects the sentence: NotLoaded
    // must show neither figure, and Trusted must give an empty text although both are set.
    ExactSolution exact;
    exact.status = status;
    exact.discrepancy = 2.5e-7;
    exact.orderLimit = 100;
    EXPECT_EQ(ExactText(exact, separator), text);
  }
}

TEST(AnalysisTexts, VerdictsFromTheirFigures) {
  Stability undecided;
  undecided.verdict = Verdict::Undecided;
  undecided.undecided = UndecidedReason::EstimatesDisagree;
  // The two estimates fall on opposite sides of 1, which is why no verdict follows. The second is
  // cut to six significant digits, 1.0033149 to 1,00331.
  undecided.spectralRadius = 0.99615;
  undecided.powerSpectralRadius = 1.0033149;
  EXPECT_EQ(VerdictText(undecided, ','),
            "Устойчивость не определена: спектральный радиус по собственным значениям 0,99615, "
            "по степеням матрицы шага 1,00331");
  Stability reduce;
  reduce.verdict = Verdict::ReduceStep;
  reduce.largestStableStep = 0.00189;
  EXPECT_EQ(VerdictText(reduce, '.'), "Численная неустойчивость: уменьшите шаг до h < 0.00189");
  // Growth is transient only where the map decays in the end.
  Stability stable;
  // One object is reused below, so each check inherits the fields set before it, and the verdict
  // stays Stable throughout.
  stable.verdict = Verdict::Stable;
  stable.spectralRadius = 0.9;
  stable.transientGrowth = 4.3e10;
  EXPECT_EQ(VerdictText(stable, ','), "Шаг устойчив; переходный рост до 4,3E10 раз");
  // A tenfold growth is too small to be mentioned, even though the radius is still 0.9.
  stable.transientGrowth = 10;
  EXPECT_EQ(VerdictText(stable, ','), "Шаг устойчив");
  // With the radius above 1 the map does not decay, so even a growth of 1e40 must add no note.
  stable.spectralRadius = 1.5;
  stable.transientGrowth = 1e40;
  EXPECT_EQ(VerdictText(stable, ','), "Шаг устойчив");
}

// The time shown is the step number times Period: 4321 * 0.01 = 43,21 and 7 * 0.01 = 0.07. The
// first check leaves kind at its default, which must read as overflow.
TEST(AnalysisTexts, StoppedRun) {
  FailedRun run;
  run.Period = 0.01;
  run.failedAtStep = 4321;
  EXPECT_EQ(StoppedRunText(run, ','), "Счёт остановлен переполнением на шаге 4321 (t = 43,21).");
  run.kind = FloatErrorKind::InvalidOperation;
  run.failedAtStep = 7;
  EXPECT_EQ(StoppedRunText(run, '.'),
            "Счёт остановлен недопустимой операцией на шаге 7 (t = 0.07).");
}

}  // namespace
}  // namespace torvik::analysis_texts
