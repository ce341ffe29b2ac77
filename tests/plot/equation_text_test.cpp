#include <gtest/gtest.h>

#include "case_name.h"
#include "engine/errors.h"
#include "engine_fakes.h"
#include "expect_throw_msg.h"
#include "plot/export.h"
#include "tests/plot/qt_printers.h"

namespace torvik::plot {
namespace {

using Rows = torvik::testing::FakeRows;

struct CaptionCase {
  const char* name;
  Rows rows;
  const char* text;  // UTF-8
};

class EquationCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(EquationCaption, Text) {
  const CaptionCase& c = GetParam();
  const std::optional<QString> text = EquationText(c.rows, ',');
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EquationCaption,
    ::testing::Values(
        CaptionCase{"EmptyTable", {}, "Диф. ур: y(x) = 0, Нач. усл: "},
        CaptionCase{"OnlyRightSide", {{"-1", "7", "0"}}, "Диф. ур: y`(x) = 7, Нач. усл: "},
        CaptionCase{"TermsFromHighestOrderDown",
                    {{"0", "-3", "1"}, {"1", "2", "0"}, {"-1", "5", "0"}},
                    "Диф. ур: y``(x)-2y`+3y = 5, Нач. усл: y(0)=1,"},
        CaptionCase{"CoefficientOne", {{"0", "1", "0"}}, "Диф. ур: y`(x)-1y = 0, Нач. усл: "},
        CaptionCase{"CoefficientHalf", {{"0", "0,5", "0"}}, "Диф. ур: y`(x)-0,5y = 0, Нач. усл: "},
        CaptionCase{"NegativeCoefficientGivesAPositiveTerm",
                    {{"0", "-2", "0"}},
                    "Диф. ур: y`(x)+2y = 0, Нач. усл: "},
        CaptionCase{"OscillatorStatesTheIntegratedEquation",
                    {{"0", "-1", "1"}, {"1", "0", "0"}},
                    "Диф. ур: y``(x)+1y = 0, Нач. усл: y(0)=1,"},
        CaptionCase{"DampedOscillatorBothTermsOpposite",
                    {{"0", "-1", "1"}, {"1", "-0,5", "0"}},
                    "Диф. ур: y``(x)+0,5y`+1y = 0, Нач. усл: y(0)=1,"},
        CaptionCase{"ZeroCoefficientDropsTermAndCondition",
                    {{"0", "0", "1"}, {"1", "3", "2"}},
                    "Диф. ур: y``(x)-3y` = 0, Нач. усл: y`(0)=2,"},
        CaptionCase{"ConditionsFromOrderZeroUp",
                    {{"1", "1", "0,5"}, {"0", "1", "-1"}, {"2", "-4", "3"}},
                    "Диф. ур: y```(x)+4y``-1y`-1y = 0, Нач. усл: y(0)=-1,y`(0)=0,5,y``(0)=3,"},
        CaptionCase{"FirstRowOfAnOrderCounts",
                    {{"0", "2", "0"}, {"0", "5", "1"}},
                    "Диф. ур: y`(x)-2y = 0, Нач. усл: "},
        CaptionCase{"NumbersInGeneralFormat",
                    {{"0", "0,00005", "1E15"}, {"-1", "-2,5", "0"}},
                    "Диф. ур: y`(x)-5E-5y = -2,5, Нач. усл: y(0)=1E15,"}),
    torvik::test::CaseName());

// The export of a run states the equation that run loaded: the same text as its table,
// whatever the table says later.
TEST_P(EquationCaption, SameTextFromTheEquationARunLoaded) {
  const CaptionCase& c = GetParam();
  torvik::testing::FakeRows rows = c.rows;
  torvik::testing::FakeHost host;
  host.stepCount = "1";
  Integrator integrator(rows, host);
  integrator.BitBtn1Click();
  // An empty table is not run: its export keeps the table's caption.
  ASSERT_EQ(integrator.HasResult(), !c.rows.rows_.empty());
  if (!integrator.HasResult()) return;
  rows.rows_ = {{"0", "7", "7"}};
  EXPECT_EQ(EquationText(integrator.LastResult().equation, ',').toStdString(), c.text);
}

TEST(EquationCaption, HighestOrderOfTheModelIsWritten) {
  const std::optional<QString> text = EquationText(Rows{{"699", "1", "0"}}, ',');
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, QStringLiteral("Диф. ур: y") + QString(700, '`') + "(x)-1y" + QString(699, '`') +
                       QStringLiteral(" = 0, Нач. усл: "));
}

TEST(EquationCaption, OrderAboveTheModelIsRefused) {
  EXPECT_FALSE(EquationText(Rows{{"700", "1", "0"}}, ',').has_value());
  EXPECT_FALSE(EquationText(Rows{{"0", "1", "0"}, {"2147483647", "1", "0"}}, ',').has_value());
}

struct FailureCase {
  const char* name;
  Rows rows;
  const char* message;
};

class EquationCaptionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EquationCaptionFailure, ConversionErrorNamesTheText) {
  const FailureCase& c = GetParam();
  EXPECT_THROW_MSG(EquationText(c.rows, ','), ConversionError, c.message);
}

INSTANTIATE_TEST_SUITE_P(Tables, EquationCaptionFailure,
                         ::testing::Values(FailureCase{"Order",
                                                       {{"0", "1", "0"}, {"x", "1", "0"}},
                                                       "'x' is not a valid integer value"},
                                           FailureCase{"CoefficientWithWrongSeparator",
                                                       {{"0", "1.5", "0"}},
                                                       "'1.5' is not a valid floating point value"},
                                           FailureCase{"InitialCondition",
                                                       {{"0", "1", "abc"}},
                                                       "'abc' is not a valid floating point value"},
                                           FailureCase{"RightSide",
                                                       {{"0", "1", "0"}, {"-1", "", "0"}},
                                                       "'' is not a valid floating point value"}),
                         torvik::test::CaseName());

}  // namespace
}  // namespace torvik::plot
