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

}  // namespace torvik
