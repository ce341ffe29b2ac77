#include <cassert>

#include "engine/integrator.h"
#include "engine/numbers.h"

namespace torvik {

std::int32_t FindMaxLvl(const EquationRows& rows) {
  const int count = rows.RowCount();
  if (count == 0) return -1;
  std::int32_t maximum = 0;
  for (int r = 0; r < count; ++r) {
    const std::int32_t order = StrToInt(rows.OrderText(r));
    if (order > maximum) maximum = order;
  }
  return maximum;
}

FirstRowsOfOrders::FirstRowsOfOrders(const EquationRows& rows, std::int32_t maxLvl) : rows_(rows) {
  assert(maxLvl <= kMaxOrder);
  firstRow_.fill(-1);
  const int count = rows.RowCount();
  for (int r = 0; r < count; ++r) {
    const std::int32_t order = StrToInt(rows.OrderText(r));
    if (order >= -1 && order <= maxLvl && firstRow_[order + 1] < 0) firstRow_[order + 1] = r;
  }
}

bool FirstRowsOfOrders::Parameters(std::int32_t order, char decimalSeparator, double& coefficient,
                                   double& initial) const {
  const int r = firstRow_[order + 1];
  if (r < 0) {
    coefficient = 0;
    initial = 0;
    return false;
  }
  // Stored one by one: a failing initial condition leaves the coefficient set.
  coefficient = StrToFloat(rows_.CoefficientText(r), decimalSeparator);
  initial = StrToFloat(rows_.InitialText(r), decimalSeparator);
  return true;
}

bool Integrator::LoadEquation() {
  const std::int32_t maxLvl = FindMaxLvl(rows_);
  if (maxLvl > kMaxOrder) {
    host_.ShowMessage(kOrderTooHighMessage);
    return false;
  }
  if (maxLvl < 0) {
    // Running on what the previous run left would draw a curve of no equation.
    host_.ShowMessage(kEmptyEquationMessage);
    return false;
  }
  IntegrationState& s = state_;
  s.MaxLvl = maxLvl;

  // Every order text has converted once already, so finding the first rows cannot fail.
  // Values are converted and stored order by order, coefficient before initial
  // condition, so a bad text fails at the same point as a scan per order would.
  const FirstRowsOfOrders firstRows(rows_, maxLvl);
  const char sep = host_.DecimalSeparator();
  for (std::int32_t i = 0; i <= maxLvl; ++i)
    firstRows.Parameters(i, sep, s.LvlCoef[i], s.LvlValue[i]);
  for (std::int32_t i = 0; i < maxLvl; ++i) s.LvlPrev[i] = s.LvlValue[i + 1];
  s.LvlPrev[maxLvl] = 0;

  // The initial condition of order -1 is converted for its error only.
  double unused = 0;
  firstRows.Parameters(-1, sep, s.RightSide, unused);
  return true;
}

}  // namespace torvik
