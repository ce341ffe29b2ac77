// The engine's hand-over at the end of a run, wired to the real renderer as the window and
// torvik-batch wire it: RenderRun, grid, curve and labels from the result.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fakes.h"
#include "plot/run_rendering.h"

namespace torvik::plot {
namespace {

class RunHandOver : public ::testing::Test {
 protected:
  RunHandOver() : integrator_(rows_, host_) {
    host_.onHandOver = [this](const RunResult& result) {
      labels_ = RenderRun(picture_, result, ',');
    };
  }

  std::vector<int> RedRows(int x) const {
    std::vector<int> rows;
    for (int y = 0; y < picture_.Height(); ++y)
      if (picture_.Image().pixel(x, y) == qRgb(255, 0, 0)) rows.push_back(y);
    return rows;
  }

  torvik::testing::FakeRows rows_;
  torvik::testing::FakeHost host_;
  Integrator integrator_;
  Picture picture_;
  YLabels labels_{};
};

// y = 1 throughout: the steps' columns hold the full range (row 0); the columns between
// them hold nothing, and there the curve is back on the centre row.
TEST_F(RunHandOver, HundredStepsReturnToTheCentreRowBetweenTheirColumns) {
  rows_.rows_ = {{"0", "0", "1"}};
  host_.stepCount = "100";
  integrator_.BitBtn1Click();
  for (int x : {5, 10, 15, 20, 25, 30, 35, 40, 44, 49}) EXPECT_EQ(RedRows(x).front(), 0) << x;
  for (int x : {2, 7, 12, 17, 22, 27, 32, 37, 42, 47}) EXPECT_EQ(RedRows(x), std::vector{211}) << x;
  EXPECT_EQ(labels_[0], "1");
  EXPECT_EQ(labels_[10], "-1");
}

// A solution that is 0 throughout: a valid run, its curve on the centre row, labels "0".
TEST_F(RunHandOver, ZeroSolutionDrawsOnTheCentreRow) {
  rows_.rows_ = {{"0", "-1", "0"}};
  host_.stepCount = "1000";
  integrator_.BitBtn1Click();
  EXPECT_EQ(integrator_.State().YRange, 0);
  for (int x = 0; x < picture_.Width(); ++x) EXPECT_EQ(RedRows(x), std::vector{211}) << x;
  for (const std::string& label : labels_) EXPECT_EQ(label, "0");
  EXPECT_EQ(host_.statuses.back(), "Готово");
}

}  // namespace
}  // namespace torvik::plot
