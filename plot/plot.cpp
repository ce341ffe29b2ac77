#include "plot/plot.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/numbers.h"

namespace torvik::plot {

namespace {

int PlotHeight(const Picture& picture) {
  return picture.Height() - 30;
}
int CentreRow(const Picture& picture) {
  return PlotHeight(picture) / 2;
}

// Row of one envelope point. A zero range has no scale: every point lies on the centre
// row. A row beyond the coordinate range goes to just outside the picture on its side.
int CurveRow(const Picture& picture, double peak, double yRange) {
  const int centre = CentreRow(picture);
  const long double range = std::fabs(static_cast<long double>(yRange));
  if (range == 0) return centre;
  const long double q = (static_cast<long double>(PlotHeight(picture)) * peak / 2) / range;
  if (std::isnan(q)) return centre;
  const long double row = centre - std::nearbyint(q);  // default rounding: half to even
  if (row < std::numeric_limits<std::int32_t>::min()) return -1;
  if (row > std::numeric_limits<std::int32_t>::max()) return picture.Height();
  return static_cast<int>(row);
}

}  // namespace

void PaintGrid(Picture& picture, bool redrawMode) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (redrawMode) picture.Fill(ButtonFaceColor());
  picture.SetPen(Qt::black, PenStyle::Dot);
  for (int a = 1; a < h - 30; a += (h - 30) / 10) {
    picture.MoveTo(0, a);
    picture.LineTo(w - 1, a);
  }
  for (int a = 1; a < w; a += w / 10) {
    picture.MoveTo(a, 0);
    picture.LineTo(a, h - 31);
  }
  picture.SetPen(Qt::red, PenStyle::Solid);
}

void PaintCurve(Picture& picture, std::span<const double> columnPeak, double yRange) {
  picture.MoveTo(0, CentreRow(picture));
  for (int x = 1; x <= picture.Width(); ++x) {
    // A column the envelope does not hold was reached by no step: it holds 0.
    const double peak = static_cast<std::size_t>(x) < columnPeak.size() ? columnPeak[x] : 0.0;
    picture.LineTo(x, CurveRow(picture, peak, yRange));
  }
}

std::array<std::string, 11> YLabelCaptions(double yRange, char decimalSeparator) {
  static constexpr std::array<long double, 11> kFactors{1,     0.8L,  0.6L,  0.4L,  0.2L, 0,
                                                        -0.2L, -0.4L, -0.6L, -0.8L, -1};
  const long double range = std::fabs(static_cast<long double>(yRange));
  std::array<std::string, 11> captions;
  for (std::size_t i = 0; i < captions.size(); ++i)
    captions[i] = FormatGeneral(range * kFactors[i], decimalSeparator);
  return captions;
}

}  // namespace torvik::plot
