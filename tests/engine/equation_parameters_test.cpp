#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine/numbers.h"
#include "engine_fakes.h"
#include "expect_throw_msg.h"

namespace torvik {
namespace {

using testing::FakeRows;

// The plain scan per order that the one-pass index replaces, kept as its oracle:
// coefficient and initial condition of the first row of `order`; false and zeros when
// there is none.
bool GetParameters(const EquationRows& rows, std::int32_t order, char decimalSeparator,
                   double& coefficient, double& initial) {
  const int count = rows.RowCount();
  for (int r = 0; r < count; ++r) {
    if (StrToInt(rows.OrderText(r)) != order) continue;
    // Stored one by one: a failing initial condition leaves the coefficient set.
    coefficient = StrToFloat(rows.CoefficientText(r), decimalSeparator);
    initial = StrToFloat(rows.InitialText(r), decimalSeparator);
    return true;
  }
  coefficient = 0;
  initial = 0;
  return false;
}

TEST(FindMaxLvlTest, EmptyTableIsMinusOne) {
  EXPECT_EQ(FindMaxLvl(FakeRows{}), -1);
}

TEST(FindMaxLvlTest, HighestOrderOfAnyRow) {
  EXPECT_EQ(FindMaxLvl(FakeRows{{"1", "0", "0"}, {"3", "0", "0"}, {"2", "0", "0"}}), 3);
}

TEST(FindMaxLvlTest, NeverNegativeForRows) {
  EXPECT_EQ(FindMaxLvl(FakeRows{{"-1", "5", "0"}}), 0);
  EXPECT_EQ(FindMaxLvl(FakeRows{{"-3", "5", "0"}, {"-2", "1", "1"}}), 0);
}

TEST(FindMaxLvlTest, ConvertsEveryOrderText) {
  EXPECT_THROW_MSG(FindMaxLvl(FakeRows{{"5", "0", "0"}, {"x", "0", "0"}}), ConversionError,
                   "'x' is not a valid integer value");
}

TEST(GetParametersTest, FirstRowOfTheOrderWins) {
  // Different texts of the same number: the upper row counts.
  const FakeRows rows{{"0", "-1", "1"}, {"1", "2,5", "3"}, {"+1", "7", "8"}};
  double coefficient = -9, initial = -9;
  EXPECT_TRUE(GetParameters(rows, 1, ',', coefficient, initial));
  EXPECT_EQ(coefficient, 2.5);
  EXPECT_EQ(initial, 3.0);
}

TEST(GetParametersTest, MissingOrderGivesZeros) {
  const FakeRows rows{{"0", "-1", "1"}};
  double coefficient = -9, initial = -9;
  EXPECT_FALSE(GetParameters(rows, 2, ',', coefficient, initial));
  EXPECT_EQ(coefficient, 0.0);
  EXPECT_EQ(initial, 0.0);
}

TEST(GetParametersTest, FailingInitialLeavesCoefficientStored) {
  const FakeRows rows{{"-1", "5", "bad"}};
  double coefficient = 0, initial = -9;
  EXPECT_THROW_MSG(GetParameters(rows, -1, ',', coefficient, initial), ConversionError,
                   "'bad' is not a valid floating point value");
  EXPECT_EQ(coefficient, 5.0);
  EXPECT_EQ(initial, -9.0);
}

TEST(GetParametersTest, OtherRowsTextsAreNotConverted) {
  // Rows after the match, and the values of rows passed over, are never read.
  const FakeRows rows{{"2", "bad", "bad"}, {"1", "4", "5"}, {"oops", "bad", "bad"}};
  double coefficient = 0, initial = 0;
  EXPECT_TRUE(GetParameters(rows, 1, ',', coefficient, initial));
  EXPECT_EQ(coefficient, 4.0);
  EXPECT_THROW(GetParameters(rows, 3, ',', coefficient, initial), ConversionError);
}

// The one-pass index must read exactly what a scan per order reads: the first row of
// each order, whatever the text of its order, and zeros where no row has it.
TEST(FirstRowsOfOrdersTest, AgreesWithGetParametersForEveryOrder) {
  const FakeRows rows{{"2", "4", "5"},  {"-1", "7", "0"}, {"01", "2,5", "3"}, {"+1", "9", "9"},
                      {"-3", "1", "1"}, {"-1", "8", "8"}, {"2", "6", "6"},    {"0", "-1", "1"}};
  const std::int32_t maxLvl = FindMaxLvl(rows);
  const FirstRowsOfOrders firstRows(rows, maxLvl);
  for (std::int32_t order = -1; order <= maxLvl; ++order) {
    double expectedCoefficient = -9, expectedInitial = -9, coefficient = -7, initial = -7;
    const bool expectedFound =
        GetParameters(rows, order, ',', expectedCoefficient, expectedInitial);
    EXPECT_EQ(firstRows.Parameters(order, ',', coefficient, initial), expectedFound) << order;
    EXPECT_EQ(coefficient, expectedCoefficient) << order;
    EXPECT_EQ(initial, expectedInitial) << order;
  }
  double coefficient = 0, initial = 0;
  EXPECT_TRUE(firstRows.Parameters(1, ',', coefficient, initial));
  EXPECT_EQ(coefficient, 2.5);
}

TEST(FirstRowsOfOrdersTest, FailingInitialLeavesCoefficientStored) {
  const FakeRows rows{{"0", "5", "bad"}};
  const FirstRowsOfOrders firstRows(rows, 0);
  double coefficient = 0, initial = -9;
  EXPECT_THROW(firstRows.Parameters(0, ',', coefficient, initial), ConversionError);
  EXPECT_EQ(coefficient, 5.0);
  EXPECT_EQ(initial, -9.0);
}

}  // namespace
}  // namespace torvik
