#include "engine/chain_step.h"

#include <cassert>

#include "engine/kernels.h"

namespace torvik {

using kernels::Chain;
using kernels::Step;

namespace {

// The step the run takes: the shorter summator where the right side is a zero.
template <bool kTrapezoid>
void StepOfRun(const Chain& chain, double& summator) {
  if (chain.rightSide == 0) {
    Step<kTrapezoid, true>(chain, summator);
  } else {
    Step<kTrapezoid, false>(chain, summator);
  }
}

}  // namespace

void AdvanceChain(Method method, std::span<const double> coef, std::int32_t maxLvl, double period,
                  double rightSide, ChainState& state) {
  assert(maxLvl >= 0 && coef.size() > static_cast<std::size_t>(maxLvl) &&
         state.value.size() > static_cast<std::size_t>(maxLvl) &&
         (method == Method::Rectangle || state.prev.size() > static_cast<std::size_t>(maxLvl)));
  const Chain chain{state.value.data(), state.prev.data(), coef.data(), maxLvl, period,
                    period / 2,         rightSide};
  if (method == Method::Trapezoid) {
    StepOfRun<true>(chain, state.summator);
  } else {
    StepOfRun<false>(chain, state.summator);
  }
}

}  // namespace torvik
