#pragma once
// Grid, curve and Y labels of the plot, drawn on the persistent picture.

#include <array>
#include <span>
#include <string>

#include "plot/picture.h"

namespace torvik::plot {

// Redraw mode blanks the whole picture first; both modes draw the dotted grid and leave
// a solid red pen.
void PaintGrid(Picture& picture, bool redrawMode);

// The envelope: columns 1..Width() of `columnPeak` (index = column) scaled by |yRange|,
// from the centre row. A zero range draws the curve on the centre row.
void PaintCurve(Picture& picture, std::span<const double> columnPeak, double yRange);

// Captions of Label11..Label21, top to bottom: |yRange| * (1, 0.8, ..., -1).
std::array<std::string, 11> YLabelCaptions(double yRange, char decimalSeparator);

}  // namespace torvik::plot
