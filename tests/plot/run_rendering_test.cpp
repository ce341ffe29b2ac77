// RenderRun beyond the hand-over: the export's redraw gives the window's current mode,
// which need not be the result's, and no result while there is no plot.
#include <gtest/gtest.h>

#include "case_name.h"
#include "plot/plot.h"
#include "plot/run_rendering.h"
#include "tests/plot/image_compare.h"

namespace torvik::plot {
namespace {

const QRgb kRed = qRgb(255, 0, 0);

RunResult PeakOfOneInEveryColumn() {
  RunResult result;
  result.Width = 494;
  result.YRange = 2;
  result.mode = DisplayMode::Redraw;
  for (int x = 1; x <= 494; ++x) result.ColumnPeak[static_cast<std::size_t>(x)] = 1;
  return result;
}

// The same steps drawn one by one, as the pieces' own tests pin them.
Picture DrawnByPieces(const Picture& before, bool redrawMode, const RunResult* result) {
  Picture expected = before;
  PaintGrid(expected, redrawMode);
  if (result) PaintCurve(expected, result->ColumnPeak, result->YRange);
  return expected;
}

struct RenderCase {
  const char* name;
  DisplayMode mode;
  bool withResult;
};

class RenderRunCases : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderRunCases, DrawsWhatTheGridAndTheCurveDrawInTheModeGiven) {
  const RenderCase& c = GetParam();
  Picture picture;
  picture.Fill(Qt::green);  // an earlier picture, kept only where Overlay keeps it
  const RunResult result = PeakOfOneInEveryColumn();  // in Redraw mode
  const Picture expected =
      DrawnByPieces(picture, c.mode == DisplayMode::Redraw, c.withResult ? &result : nullptr);
  const auto labels = RenderRun(picture, c.mode, c.withResult ? &result : nullptr, ',');
  testing::ExpectSameImage(picture.Image(), expected.Image());
  EXPECT_EQ(picture.Image().pixel(3, 105) == kRed, c.withResult);  // half the range up
  EXPECT_EQ(picture.Image().pixel(300, 300) == QColor(Qt::green).rgb(),
            c.mode == DisplayMode::Overlay);
  ASSERT_EQ(labels.has_value(), c.withResult);
  if (labels) {
    EXPECT_EQ(labels->front(), "2");
    EXPECT_EQ(labels->back(), "-2");
  }
}

INSTANTIATE_TEST_SUITE_P(
    ExportRedraw, RenderRunCases,
    ::testing::Values(RenderCase{"OverlayOverARedrawRun", DisplayMode::Overlay, true},
                      RenderCase{"RedrawWithoutPlot", DisplayMode::Redraw, false},
                      RenderCase{"OverlayWithoutPlot", DisplayMode::Overlay, false},
                      RenderCase{"RedrawRun", DisplayMode::Redraw, true}),
    torvik::test::CaseName());

}  // namespace
}  // namespace torvik::plot
