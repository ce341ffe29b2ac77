#pragma once
// The one rendering of a run's result on the picture, the same for the window's hand-over,
// the redraw after an export and torvik-batch: the grid, the envelope from the centre row
// and the Y labels' captions. The pieces themselves are in plot.h.

#include <array>
#include <optional>
#include <string>

#include "engine/run_result.h"
#include "plot/picture.h"

namespace torvik::plot {

// Captions of Label11..Label21, top to bottom.
using YLabels = std::array<std::string, 11>;

// The grid in display mode `mode` (Redraw blanks the whole picture first), then, when
// `result` is given, its envelope from the centre row at the scale of |YRange|. Returns the
// captions of the Y labels for that result; nothing without one. The hand-over passes the
// result's own mode; the export's redraw the mode the window shows now, and the result only
// while a plot exists.
std::optional<YLabels> RenderRun(Picture& picture, DisplayMode mode, const RunResult* result,
                                 char decimalSeparator);

// The hand-over's rendering: `result` in its own display mode.
inline YLabels RenderRun(Picture& picture, const RunResult& result, char decimalSeparator) {
  return *RenderRun(picture, result.mode, &result, decimalSeparator);
}

}  // namespace torvik::plot
