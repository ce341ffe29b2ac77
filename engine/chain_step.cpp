#include "engine/chain_step.h"

#include <array>
#include <cassert>

#include "engine/kernels.h"
#include "engine/textbook_kernels.h"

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
  assert(maxLvl >= 0 && maxLvl <= kMaxOrder && coef.size() > static_cast<std::size_t>(maxLvl) &&
         state.value.size() > static_cast<std::size_t>(maxLvl) &&
         (!Describe(method).carriesPrev || state.prev.size() > static_cast<std::size_t>(maxLvl)));
  const Chain chain{state.value.data(), state.prev.data(), coef.data(), maxLvl, period,
                    period / 2,         rightSide};
  // A method that does not carry the summator starts each step from its values' sum; in a
  // run that is the sum the previous step ended with, so the bits are the run's.
  if (!Describe(method).carriesSummator) state.summator = kernels::SumOf(chain);
  std::array<double, kLevelCount> first;
  std::array<double, kLevelCount> second;
  switch (method) {
    case Method::Rectangle:
      StepOfRun<false>(chain, state.summator);
      break;
    case Method::Trapezoid:
      StepOfRun<true>(chain, state.summator);
      break;
    case Method::SemiImplicitEuler:
      kernels::SemiImplicitStep(chain, state.summator);
      break;
    case Method::ImplicitTrapezoid: {
      const double denominator = kernels::PrepareImplicitTrapezoid(chain, first.data());
      kernels::ImplicitTrapezoidStep(chain, {first.data(), denominator}, state.summator);
      break;
    }
    case Method::RungeKutta4:
      kernels::RungeKutta4Step(chain, {first.data(), second.data(), period / 6}, state.summator);
      break;
  }
}

}  // namespace torvik
