/*
 * Checks the eleven captions of the vertical axis, which run from the magnitude of the range down
 * to its negative in steps of a fifth. Each row of the table pairs a range and a decimal separator
 * with the full expected list.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "plot/plot.h"

namespace torvik::plot {
namespace {

using Captions = std::array<std::string, 11>;

struct LabelCase {
  const char* name;
  double yRange;
  char separator;
  Captions captions;
};

class YLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(YLabels, TopToBottom) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(YLabelCaptions(c.yRange, c.separator), c.captions);
}

// A range of -2.5 starts at 2,5 and falls by 0.5, as a positive one would. The middle caption is a
// plain 0 even beside scientific notation, and negative zero must show no minus sign. For 1/3 the
// second caption is 4/15, rounded to 0.266666666666667.
INSTANTIATE_TEST_SUITE_P(
    Ranges, YLabels,
    ::testing::Values(
        LabelCase{"NegativeRangeWithComma",
                  -2.5,
                  ',',
                  {"2,5", "2", "1,5", "1", "0,5", "0", "-0,5", "-1", "-1,5", "-2", "-2,5"}},
        LabelCase{
            "InitialScale", 5, '.', {"5", "4", "3", "2", "1", "0", "-1", "-2", "-3", "-4", "-5"}},
        LabelCase{
            "ZeroRangeAllZero", 0, ',', {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        LabelCase{"NegativeZeroRangeAllZero",
                  -0.0,
                  ',',
                  {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        LabelCase{"TinyRangeInScientific",
                  5e-5,
                  ',',
                  {"5E-5", "4E-5", "3E-5", "2E-5", "1E-5", "0", "-1E-5", "-2E-5", "-3E-5", "-4E-5",
                   "-5E-5"}},
        LabelCase{"ThirdRoundedToFifteenDigits",
                  1.0 / 3,
                  '.',
                  {"0.333333333333333", "0.266666666666667", "0.2", "0.133333333333333",
                   "0.0666666666666667", "0", "-0.0666666666666667", "-0.133333333333333", "-0.2",
                   "-0.266666666666667", "-0.333333333333333"}}),
    torvik::test::CaseName());

}  // namespace
}  // namespace torvik::plot
