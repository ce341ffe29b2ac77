/*
 * Carries out the commands that start a run, zero the summator, and halve or double the step or
 * the plot's range. The scaling commands share two helpers, which check the new value before
 * storing it and recalculate only where a plot exists. While running_ is set, run and scaling
 * commands do nothing.
 */
#include <cfloat>
#include <cmath>

#include "engine/errors.h"
#include "engine/integrator.h"
#include "engine/numbers.h"

namespace torvik {

void Integrator::BitBtn1Click() {
  if (running_) return;
  host_.SetStatus("Интегрирование...");
  const RunOutcome outcome = Calculate();
  host_.SetStatus(outcome == RunOutcome::Stopped ? "Прервано" : "Готово");
}

void Integrator::Button1Click() {
  state_.Summator = 0;
}

void Integrator::ScaleStep(bool halve) {
  if (running_) return;
  const char sep = host_.DecimalSeparator();
  const long double step = StrToFloat(host_.StepText(), sep);
  const long double next = halve ? step / 2 : step * 2;
  // Doubling 1e308 gives 2e308, beyond a double; throwing here leaves the step text as it was.
  if (std::fabs(next) > DBL_MAX) throw FloatError::Overflow();
  host_.SetStepText(FormatGeneral(next, sep));
  if (state_.HasPlot) {
    state_.HasPlot = false;
    Calculate();
  }
}

void Integrator::ScaleRange(bool enlarge) {
  if (running_ || !state_.HasPlot) return;
  const long double range = state_.YRange;
  const long double next = enlarge ? range * 2 : range / 2;
  if (std::fabs(next) > DBL_MAX) throw FloatError::Overflow();
  state_.YRange = static_cast<double>(next);
  Calculate();
}

void Integrator::SpeedButton1Click() {
  ScaleStep(true);
}
void Integrator::SpeedButton2Click() {
  ScaleStep(false);
}
void Integrator::SpeedButton3Click() {
  ScaleRange(true);
}
void Integrator::SpeedButton4Click() {
  ScaleRange(false);
}

}  // namespace torvik
