#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "case_name.h"
#include "plot/equation_title.h"

namespace torvik::plot {
namespace {

struct Row {
  int order;
  double coefficient;
  double initial;
};

// The equation as the load puts rows (order, coefficient, initial) into the chain; order
// -1 is the right side.
LoadedEquation Loaded(std::initializer_list<Row> rows) {
  LoadedEquation equation;
  for (const Row& row : rows) equation.MaxLvl = std::max(equation.MaxLvl, row.order);
  for (const Row& row : rows) {
    if (row.order < 0) {
      equation.RightSide = row.coefficient;
      continue;
    }
    equation.Coef[static_cast<std::size_t>(row.order)] = row.coefficient;
    equation.Initial[static_cast<std::size_t>(row.order)] = row.initial;
  }
  return equation;
}

struct TitleCase {
  const char* name;
  LoadedEquation equation;
  char separator;
  const char* title;  // UTF-8
};

class EquationTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(EquationTitles, AsOnPaper) {
  const TitleCase& c = GetParam();
  EXPECT_EQ(EquationTitle(c.equation, c.separator).toStdString(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Equations, EquationTitles,
    ::testing::Values(
        TitleCase{"DampedOscillator", Loaded({{0, -4, 1}, {1, -0.5, 0}}), ',',
                  "y″ + 0,5·y′ + 4·y = 0,  y(0) = 1, y′(0) = 0"},
        TitleCase{"PointSeparator", Loaded({{0, -4, 1}, {1, -0.5, 0}}), '.',
                  "y″ + 0.5·y′ + 4·y = 0,  y(0) = 1, y′(0) = 0"},
        // A zero coefficient leaves no term, yet its initial value is stated.
        TitleCase{"UndampedOscillator", Loaded({{0, -1, 1}, {1, 0, 0}}), ',',
                  "y″ + y = 0,  y(0) = 1, y′(0) = 0"},
        TitleCase{"GrowthHasAMinusTermWithoutOne", Loaded({{0, 1, 2}}), ',',
                  "y′ − y = 0,  y(0) = 2"},
        TitleCase{"NegativeRightSideAndInitialValues",
                  Loaded({{0, 2.5, -1}, {1, 1, -0.25}, {-1, -3, 0}}), ',',
                  "y″ − y′ − 2,5·y = −3,  y(0) = −1, y′(0) = −0,25"},
        TitleCase{"ThreePrimesThenSuperscript", Loaded({{3, -1, 0}, {0, -1000, 1}, {-1, 1, 0}}),
                  ',', "y⁽⁴⁾ + y‴ + 1000·y = 1,  y(0) = 1, y′(0) = 0, y″(0) = 0, y‴(0) = 0"},
        TitleCase{"ScientificNumbers", Loaded({{0, -0.00005, 1e15}, {-1, 1e20, 0}}), ',',
                  "y′ + 5E-5·y = 1E20,  y(0) = 1E15"},
        TitleCase{"NothingButTheRightSide", Loaded({{-1, 7, 0}}), ',', "y′ = 7,  y(0) = 0"},
        TitleCase{"NegativeZeroIsZero", Loaded({{0, -0.0, -0.0}, {-1, -0.0, 0}}), ',',
                  "y′ = 0,  y(0) = 0"}),
    torvik::test::CaseName());

TEST(EquationTitles, HighOrdersInSuperscript) {
  const LoadedEquation equation = Loaded({{11, -2, 0}, {0, -1, 1}});
  const std::string title = EquationTitle(equation, ',').toStdString();
  EXPECT_EQ(title.substr(0, title.find(',')), "y⁽¹²⁾ + 2·y⁽¹¹⁾ + y = 0");
  EXPECT_NE(title.find(", y⁽¹⁰⁾(0) = 0, y⁽¹¹⁾(0) = 0"), std::string::npos);
  EXPECT_EQ(DerivativeName(699).toStdString(), "y⁽⁶⁹⁹⁾");
}

}  // namespace
}  // namespace torvik::plot
