// The steps of a run allocate nothing: every allocation of this test program is counted,
// and the count must not move from one yield of a run to the next.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "engine/integrator.h"
#include "engine_fakes.h"

namespace {
long allocationCount = 0;
}  // namespace

// The replacements pair malloc with free themselves, which GCC cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace torvik {
namespace {

class RunAllocationTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RunAllocationTest, StepsAllocateNothing) {
  const auto [method, order] = GetParam();
  testing::FakeRows rows;
  for (int i = 0; i < order; ++i) rows.rows_.emplace_back(std::to_string(i), "-0,001", "1");
  testing::FakeHost host;
  host.method = method;
  host.stepCount = "50000";
  std::vector<long> atYield;
  atYield.reserve(16);
  host.progress.reserve(16);
  host.onYield = [&] { atYield.push_back(allocationCount); };
  Integrator engine(rows, host);
  engine.Calculate();
  ASSERT_EQ(atYield.size(), 5u);
  EXPECT_EQ(atYield.front(), atYield.back());
}

TEST(AllocationCountTest, CountsAllocations) {
  const long before = allocationCount;
  auto block = std::make_unique<std::vector<double>>(100);
  EXPECT_GE(allocationCount - before, 2);
}

INSTANTIATE_TEST_SUITE_P(MethodsAndOrders, RunAllocationTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(1, 100)));

}  // namespace
}  // namespace torvik
