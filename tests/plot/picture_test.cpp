/*
 * Draws on small pictures and compares the pixels with expected sets or colours, so a change in
 * rounding, clipping or dot phase shows up as a named coordinate. Drawn collects the non-white
 * coordinates and suits pictures that start out white; tests in which white itself is painted fill
 * the picture grey first. Other tests follow the creation of the image, the pen position, the
 * rectangles passed to the changed callback, and the default font.
 */
#include "plot/picture.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "case_name.h"

namespace torvik::plot {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is not white.
Pixels Drawn(const QImage& image) {
  Pixels drawn;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) drawn.insert({x, y});
  return drawn;
}

TEST(Picture, CreatedWhiteByTheFirstDrawingOnly) {
  Picture picture;
  picture.SetPen(Qt::blue, PenStyle::Dot);
  // Choosing a pen creates nothing. The MoveTo below does create the image, although it leaves no
  // ink on it.
  EXPECT_FALSE(picture.Exists());
  picture.MoveTo(3, 4);
  ASSERT_TRUE(picture.Exists());
  EXPECT_EQ(picture.Image().size(), QSize(494, 452));
  EXPECT_TRUE(Drawn(picture.Image()).empty());
  EXPECT_EQ(picture.PenPosition(), QPoint(3, 4));
}

struct LineCase {
  const char* name;
  QPoint from;
  QPoint to;
  Pixels pixels;
};

class LineRasterisation : public ::testing::TestWithParam<LineCase> {};

// A line covers its start but not its end, yet the pen still moves to the end. A zero-length line
// therefore draws nothing.
TEST_P(LineRasterisation, StartPixelDrawnEndPixelLeftOut) {
  const LineCase& c = GetParam();
  Picture picture(20, 20);
  picture.SetPen(Qt::black, PenStyle::Solid);
  picture.MoveTo(c.from.x(), c.from.y());
  picture.LineTo(c.to.x(), c.to.y());
  EXPECT_EQ(Drawn(picture.Image()), c.pixels);
  EXPECT_EQ(picture.PenPosition(), c.to);
}

// A tie is a point midway between two pixels: from (0,0) to (2,1), x = 1 gives y = 0.5, and row 0
// is expected in both directions. From (0,0) to (4,1), x = 2 is such a tie and stays on row 0,
// while x = 3 gives 0.75 and goes to row 1. Clipped lines keep the pixels the full line would have
// inside the picture.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineRasterisation,
    ::testing::Values(
        LineCase{"RightwardRow", {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        LineCase{"LeftwardRow", {6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
        LineCase{"DownwardColumn", {7, 1}, {7, 4}, {{7, 1}, {7, 2}, {7, 3}}},
        LineCase{"UpwardColumn", {7, 4}, {7, 1}, {{7, 4}, {7, 3}, {7, 2}}},
        LineCase{"ZeroLength", {3, 3}, {3, 3}, {}},
        LineCase{"Diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        LineCase{"AntiDiagonal", {4, 1}, {1, 4}, {{4, 1}, {3, 2}, {2, 3}}},
        LineCase{"ShallowTieTakesUpperPixel", {0, 0}, {2, 1}, {{0, 0}, {1, 0}}},
        LineCase{"ShallowTieBackwardTakesUpperPixel", {2, 1}, {0, 0}, {{2, 1}, {1, 0}}},
        LineCase{"ShallowRisingTieTakesUpperPixel", {0, 3}, {2, 2}, {{0, 3}, {1, 2}}},
        LineCase{"SteepTieTakesLeftPixel", {0, 0}, {1, 2}, {{0, 0}, {0, 1}}},
        LineCase{"SteepTieBackwardTakesLeftPixel", {1, 2}, {0, 0}, {{1, 2}, {0, 1}}},
        LineCase{"ShallowNearestPixel", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        LineCase{"ClippedAtLeftEdge", {-3, 2}, {2, 2}, {{0, 2}, {1, 2}}},
        LineCase{"ClippedAtBottomEdge", {5, 17}, {5, 25}, {{5, 17}, {5, 18}, {5, 19}}},
        LineCase{"EntirelyOutside", {-5, -1}, {30, -1}, {}},
        LineCase{"EndJustOutsideKeepsLastPixel", {17, 0}, {20, 0}, {{17, 0}, {18, 0}, {19, 0}}}),
    torvik::test::CaseName());

TEST(Picture, FarOffEndPointsAreClippedWithoutOverflow) {
  Picture picture(20, 20);
  picture.SetPen(Qt::black, PenStyle::Solid);
  // The distance from INT_MIN to INT_MAX is 2^32 - 1, which does not fit in an int, so the drawing
  // code must not compute it in one.
  picture.MoveTo(INT_MIN, 10);
  picture.LineTo(INT_MAX, 10);
  Pixels row;
  for (int x = 0; x < 20; ++x) row.insert({x, 10});
  EXPECT_EQ(Drawn(picture.Image()), row);

  // A steep line towards a far row: the whole visible part stays in the start column.
  Picture steep(20, 20);
  steep.SetPen(Qt::black, PenStyle::Solid);
  steep.MoveTo(3, 12);
  steep.LineTo(4, INT_MIN);
  Pixels column;
  // Over the 12 visible rows x grows by only 12 / 2^31, far below half a pixel, so the column
  // stays 3.
  for (int y = 0; y <= 12; ++y) column.insert({3, y});
  EXPECT_EQ(Drawn(steep.Image()), column);
}

// The grey background shows that the gaps are painted white and not skipped. The first line covers
// x = 1 to 7, seven pixels from black to black; the second begins black again at (10, 5), so the
// pattern restarts and does not carry on with white.
TEST(Picture, DottedPenAlternatesPenColourAndWhiteFromTheStart) {
  Picture picture(12, 6);
  picture.Fill(Qt::gray);
  picture.SetPen(Qt::black, PenStyle::Dot);
  picture.MoveTo(1, 2);
  picture.LineTo(8, 2);
  picture.MoveTo(10, 5);
  picture.LineTo(10, 0);
  const QImage& image = picture.Image();
  for (int x = 0; x < 10; ++x) {
    const QRgb expected = x < 1 || x >= 8    ? QColor(Qt::gray).rgb()
                          : (x - 1) % 2 == 0 ? qRgb(0, 0, 0)
                                             : qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(x, 2), expected) << "x " << x;
  }
  for (int y = 0; y < 6; ++y) {
    const QRgb expected = y == 0             ? QColor(Qt::gray).rgb()
                          : (5 - y) % 2 == 0 ? qRgb(0, 0, 0)
                                             : qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(10, y), expected) << "y " << y;
  }
}

TEST(Picture, PenPersistsAcrossMovesAndLines) {
  Picture picture(10, 10);
  picture.SetPen(Qt::red, PenStyle::Solid);
  picture.MoveTo(0, 0);
  picture.LineTo(5, 0);
  picture.LineTo(5, 5);  // continues from where the last line ended
  // The first line leaves (5, 0) out as its end; it is red because the second line starts there.
  EXPECT_EQ(picture.Image().pixel(5, 0), QColor(Qt::red).rgb());
  EXPECT_EQ(picture.Image().pixel(5, 4), QColor(Qt::red).rgb());
  EXPECT_EQ(picture.Image().pixel(5, 5), qRgb(255, 255, 255));
}

TEST(Picture, ReportsTheChangedArea) {
  Picture picture(30, 30);
  std::vector<QRect> changed;
  picture.SetChangedCallback([&](QRect r) { changed.push_back(r); });
  picture.SetPen(Qt::black, PenStyle::Solid);
  picture.MoveTo(2, 3);
  picture.LineTo(8, 6);
  picture.LineTo(40, 6);
  // Creation by MoveTo counts as the first change, then one report follows for each line.
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0], QRect(0, 0, 30, 30));  // created white
  // The corners are inclusive. The last pixel of the line is at x = 7, where y = 3 + 5 * 3 / 6 =
  // 5.5 is a tie that goes to the upper row 5.
  EXPECT_EQ(changed[1], QRect(QPoint(2, 3), QPoint(7, 5)));
  EXPECT_EQ(changed[2], QRect(QPoint(8, 6), QPoint(29, 6)));
}

TEST(Picture, FilledRectangleIsCutAtTheEdge) {
  Picture picture(20, 10);
  picture.Fill(Qt::gray);
  std::vector<QRect> changed;
  // Installed after Fill, so neither the creation nor the filling is in the list.
  picture.SetChangedCallback([&](QRect r) { changed.push_back(r); });
  picture.FillRect(QRect(-5, 4, 40, 3), Qt::white);
  picture.FillRect(QRect(30, 0, 5, 5), Qt::white);  // wholly outside: nothing
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(picture.Image().pixelColor(x, y), y >= 4 && y < 7 ? Qt::white : Qt::gray)
          << x << "," << y;
  // Columns -5 to 34 are cut to 0 to 19, which leaves a width of 20. The rectangle wholly outside
  // adds no entry.
  EXPECT_EQ(changed, std::vector<QRect>{QRect(0, 4, 20, 3)});
}

// The stand-in for 8-point "MS Sans Serif" that the README names: DejaVu Sans at 11 px,
// drawn without antialiasing, found installed (not some other face in its place).
TEST(Picture, DefaultFontIsDejaVuSansAt11PixelsWithoutAntialiasing) {
  const QFont font = DefaultFont();
  // QFont only holds the request; QFontInfo tells which face was matched, so a substituted font
  // fails here.
  const QFontInfo resolved(font);
  EXPECT_EQ(resolved.family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(resolved.pixelSize(), 11);
  EXPECT_EQ(resolved.style(), QFont::StyleNormal);
  EXPECT_EQ(resolved.weight(), QFont::Normal);
  EXPECT_EQ(font.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

TEST(Picture, TextOnAnOpaqueWhiteBoxCutAtTheEdge) {
  Picture picture(40, 20);
  picture.Fill(Qt::gray);
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  // Only ten columns remain to the right of x = 30, so the text has to be cut.
  picture.TextOut(30, 5, "WWWW", font, Qt::black);
  const QImage& image = picture.Image();
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const QRgb p = image.pixel(x, y);
      // Nothing may spill to the left of or above the given point.
      if (x < 30 || y < 5) {
        EXPECT_EQ(p, QColor(Qt::gray).rgb()) << x << "," << y;
      }
      if (p == qRgb(0, 0, 0)) ++black;
    }
  EXPECT_GT(black, 0);
  EXPECT_EQ(image.pixel(39, 5), qRgb(255, 255, 255));  // the box reaches the edge
}

}  // namespace
}  // namespace torvik::plot
