#pragma once
// One step of the chain of integrators and the summator, by the same kernels and with the
// same bits as a run's step. The analysis builds the step's linear map from it.

#include <cstdint>
#include <span>

#include "engine/run_result.h"

namespace torvik {

// The carried state of a run between two steps: LvlValue[0..maxLvl], LvlPrev[0..maxLvl]
// (read and written only by a method whose MethodInfo::carriesPrev) and the summator (read
// only by a method whose MethodInfo::carriesSummator; written by every method).
struct ChainState {
  std::span<double> value;
  std::span<double> prev;
  double summator = 0;
};

// Advances `state` by one step of `method` with step `period` for the equation
// y^(maxLvl+1) = sum coef[i] * y^(i) + rightSide. value, prev and coef hold at least
// maxLvl + 1 entries. Exactly what the run does for one step, overflow aside: a value
// that leaves the double range is not checked here.
void AdvanceChain(Method method, std::span<const double> coef, std::int32_t maxLvl, double period,
                  double rightSide, ChainState& state);

}  // namespace torvik
