#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "case_name.h"
#include "plot/plot.h"
#include "tests/plot/image_compare.h"

namespace torvik::plot {
namespace {

using testing::ExpectSameImage;

constexpr int kW = 494;
constexpr int kCentre = 211;
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

// The grid as it must come out on 494 × 452: dotted rows over columns 0..492, dotted
// columns over rows 0..420, each dot pattern starting with a dot at its first pixel.
constexpr std::array kGridRows{1, 43, 85, 127, 169, 211, 253, 295, 337, 379, 421};
constexpr std::array kGridColumns{1, 50, 99, 148, 197, 246, 295, 344, 393, 442, 491};

QImage ExpectedGrid(QRgb background) {
  QImage image(494, 452, QImage::Format_RGB32);
  image.fill(background);
  for (int y : kGridRows)
    for (int x = 0; x <= 492; ++x) image.setPixel(x, y, x % 2 == 0 ? kBlack : kWhite);
  for (int x : kGridColumns)
    for (int y = 0; y <= 420; ++y) image.setPixel(x, y, y % 2 == 0 ? kBlack : kWhite);
  return image;
}

TEST(PaintGrid, RedrawModeBlanksEverythingToButtonFace) {
  Picture picture;
  picture.Fill(Qt::green);
  PaintGrid(picture, true);
  ExpectSameImage(picture.Image(), ExpectedGrid(ButtonFaceColor().rgb()));
}

TEST(PaintGrid, OverlayModeAsFirstDrawingPutsTheGridOnWhite) {
  Picture picture;
  PaintGrid(picture, false);
  ExpectSameImage(picture.Image(), ExpectedGrid(kWhite));
}

TEST(PaintGrid, OverlayModeKeepsWhatIsUnderTheGrid) {
  Picture picture;
  picture.Fill(Qt::green);
  PaintGrid(picture, false);
  ExpectSameImage(picture.Image(), ExpectedGrid(QColor(Qt::green).rgb()));
}

TEST(PaintGrid, LeavesASolidRedPen) {
  Picture picture(100, 100);
  PaintGrid(picture, true);
  picture.MoveTo(0, 60);
  picture.LineTo(10, 60);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(picture.Image().pixel(x, 60), kRed) << x;
}

// Rows of column x drawn in the curve's red.
std::vector<int> RedRows(const QImage& image, int x) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) == kRed) rows.push_back(y);
  return rows;
}

std::array<double, 700> Envelope(double peak) {
  std::array<double, 700> columnPeak{};
  columnPeak.fill(peak);
  return columnPeak;
}

struct CurveCase {
  const char* name;
  double yRange;
  double peak;
  int row;
};

class CurveRow : public ::testing::TestWithParam<CurveCase> {};

// A constant envelope draws one row from column 1 to the right edge.
TEST_P(CurveRow, ConstantEnvelopeLandsOnRow) {
  const CurveCase& c = GetParam();
  Picture picture;
  PaintGrid(picture, true);
  PaintCurve(picture, Envelope(c.peak), c.yRange);
  for (int x = 2; x < kW; ++x) EXPECT_EQ(RedRows(picture.Image(), x), std::vector{c.row}) << x;
  EXPECT_EQ(picture.PenPosition(), QPoint(kW, c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Scale, CurveRow,
    ::testing::Values(CurveCase{"HalfRoundsToEvenZero", 422, 1, 211},
                      CurveCase{"OneAndAHalfRoundsToTwo", 422, 3, 209},
                      CurveCase{"TwoAndAHalfRoundsToTwo", 422, 5, 209},
                      CurveCase{"HundredFiveAndAHalfRoundsUp", 422, 211, 105},
                      CurveCase{"NegativeFullRangeOnCaptionRow", 422, -422, 422},
                      CurveCase{"NegativeRangeHalfRoundsToEvenZero", -422, 1, 211},
                      CurveCase{"NegativeRangeOneAndAHalf", -422, 3, 209},
                      CurveCase{"NegativeRangeHundredFiveAndAHalf", -422, 211, 105},
                      CurveCase{"NegativeRangeNegativeFull", -422, -422, 422},
                      CurveCase{"FullRangeOnTopRow", 422, 422, 0},
                      CurveCase{"NegativeRangeFullOnTopRow", -422, 422, 0},
                      CurveCase{"FractionalFullRangeOnTopRow", 2.5, 2.5, 0},
                      CurveCase{"FractionalNegativeFullOnCaptionRow", 2.5, -2.5, 422},
                      CurveCase{"NegativeFractionalFullOnTopRow", -2.5, 2.5, 0},
                      CurveCase{"NegativeFractionalNegativeFull", -2.5, -2.5, 422},
                      CurveCase{"ZeroEnvelopeOnCentreRow", 7, 0, 211},
                      CurveCase{"ZeroRangeOnCentreRow", 0, 5, 211},
                      CurveCase{"NegativeZeroRangeOnCentreRow", -0.0, -1e300, 211}),
    torvik::test::CaseName());

TEST(PaintCurve, StartsAtTheCentreRowWhateverColumnZeroHolds) {
  Picture picture;
  PaintGrid(picture, true);
  std::array<double, 700> columnPeak{};
  columnPeak[0] = 400;
  PaintCurve(picture, columnPeak, 422);
  EXPECT_EQ(RedRows(picture.Image(), 0), std::vector{kCentre});
  EXPECT_EQ(RedRows(picture.Image(), 1), std::vector{kCentre});
}

// A run of 100 steps fills only the columns of its steps (5, 10, 15, ...); in between
// the curve goes back to the centre row.
TEST(PaintCurve, SparseEnvelopeReturnsToTheCentreRowBetweenColumns) {
  Picture picture;
  PaintGrid(picture, true);
  std::array<double, 700> columnPeak{};
  columnPeak[5] = 100;    // row 211 - 50
  columnPeak[10] = -100;  // row 211 + 50
  columnPeak[15] = 100;
  PaintCurve(picture, columnPeak, 422);
  const QImage& image = picture.Image();
  for (int x : {0, 1, 2, 3, 7, 8, 12, 13, 17, 18, 100})
    EXPECT_EQ(RedRows(image, x), std::vector{kCentre}) << x;
  EXPECT_EQ(RedRows(image, 5).front(), 161);
  EXPECT_EQ(RedRows(image, 10).back(), 261);
  EXPECT_EQ(RedRows(image, 15).front(), 161);
  // The rise into column 5 is split between columns 4 and 5, the fall out of it between
  // columns 5 and 6, each at its midpoint, whose tie goes to the left column.
  EXPECT_EQ(RedRows(image, 4).front(), 186);
  EXPECT_EQ(RedRows(image, 6).front(), 187);
}

struct ClampCase {
  const char* name;
  double peak;
  int firstRowOfColumnOne;
  int lastRowOfColumnOne;
  int farRowOfColumnZero;
};

class CurveClamp : public ::testing::TestWithParam<ClampCase> {};

// An offset beyond the coordinate range goes to just outside the picture (row -1 or
// 452): the jump from the centre row is split between columns 0 and 1 at its midpoint.
TEST_P(CurveClamp, OffsetBeyondCoordinatesClampedJustOutside) {
  const ClampCase& c = GetParam();
  Picture picture;
  PaintGrid(picture, true);
  std::array<double, 700> columnPeak{};
  columnPeak[1] = c.peak;
  PaintCurve(picture, columnPeak, 1);
  const std::vector<int> column0 = RedRows(picture.Image(), 0);
  const std::vector<int> column1 = RedRows(picture.Image(), 1);
  ASSERT_FALSE(column0.empty());
  ASSERT_FALSE(column1.empty());
  EXPECT_EQ(c.peak > 0 ? column0.front() : column0.back(), c.farRowOfColumnZero);
  EXPECT_EQ(column1.front(), c.firstRowOfColumnOne);
  EXPECT_EQ(column1.back(), c.lastRowOfColumnOne);
}

INSTANTIATE_TEST_SUITE_P(
    HugePeaks, CurveClamp,
    ::testing::Values(
        // Up to row -1: column 0 holds rows 211..105 (the tie at 105 goes left), column 1
        // rows 104..0 and, on the way back, 0..105.
        ClampCase{"Upward", 1e300, 0, 105, 105},
        // Down to row 452: column 0 rows 211..331, column 1 rows 332..451 both ways.
        ClampCase{"Downward", -1e300, 332, 451, 331}),
    torvik::test::CaseName());

// An offset that still fits a coordinate keeps its true slope: the visible part of the
// jump stays in column 0.
TEST(PaintCurve, FarOffsetWithinCoordinatesKeepsItsSlope) {
  Picture picture;
  PaintGrid(picture, true);
  std::array<double, 700> columnPeak{};
  columnPeak[1] = 1e7;  // row 211 - 2110000000
  PaintCurve(picture, columnPeak, 1);
  std::vector<int> rows;
  for (int y = 0; y <= kCentre; ++y) rows.push_back(y);
  EXPECT_EQ(RedRows(picture.Image(), 0), rows);
}

}  // namespace
}  // namespace torvik::plot
