#pragma once
// The equation of a run as one writes it on paper, for the title of a chart and for the
// batch tool's analysis: every term on the left with the sign it has there, the right
// side on the right, then the initial values: "y″ + 0,5·y′ + 4·y = 0,  y(0) = 1, y′(0) = 0".

#include <QString>

#include "engine/run_result.h"

namespace torvik::plot {

// y, y′, y″, y‴, then y⁽ⁿ⁾ from the fourth derivative on.
QString DerivativeName(int order);

// The loaded equation y^(m) = Σ Coef[i]·y^(i) + C, m = MaxLvl + 1, moved to the left:
// coefficient 1 is left out, -1 is written "−", zero coefficients leave no term; numbers
// in the general number format with `decimalSeparator`, minus signs as "−".
QString EquationTitle(const LoadedEquation& equation, char decimalSeparator);

}  // namespace torvik::plot
