/*
 * Draws the grid before the curve because PaintCurve uses the solid red pen PaintGrid leaves;
 * without a result it returns no captions.
 */
#include "plot/run_rendering.h"

#include "plot/plot.h"

namespace torvik::plot {

std::optional<YLabels> RenderRun(Picture& picture, DisplayMode mode, const RunResult* result,
                                 char decimalSeparator) {
  PaintGrid(picture, mode == DisplayMode::Redraw);
  if (!result) return std::nullopt;
  PaintCurve(picture, result->ColumnPeak, result->YRange);
  return YLabelCaptions(result->YRange, decimalSeparator);
}

}  // namespace torvik::plot
