#pragma once
// The persistent picture behind PaintBox1: what is drawn stays until drawn over. It is
// created white at the first drawing; pen colour, style and position persist between
// operations. Lines follow the GDI LineTo rule: start pixel drawn, end pixel left out.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace torvik::plot {

inline constexpr int kPictureWidth = 494;
inline constexpr int kPictureHeight = 452;

enum class PenStyle { Solid, Dot };

// clBtnFace, the blank colour of Redraw mode (a fixed grey).
QColor ButtonFaceColor();

// The picture's default font, a stand-in for 8-point "MS Sans Serif": DejaVu Sans at
// 11 px, a sans serif of about the same cell height, drawn without antialiasing like that
// bitmap font, so text is in the pen colour only.
QFont DefaultFont();

class Picture {
 public:
  explicit Picture(int width = kPictureWidth, int height = kPictureHeight);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Exists() const { return !image_.isNull(); }
  const QImage& Image() const { return image_; }  // null before the first drawing
  QPoint PenPosition() const { return pen_; }

  void SetPen(QColor color, PenStyle style);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Fill(QColor color);
  void FillRect(const QRect& rect, QColor color);  // cut at the edge
  // Text in `color` on an opaque white box covering the text's cells, cut at the edge.
  void TextOut(int x, int y, const QString& text, const QFont& font, QColor color);

  // Called with the area that changed, so a view can repaint just that.
  void SetChangedCallback(std::function<void(QRect)> onChanged);

 private:
  void EnsureCreated();

  int width_;
  int height_;
  QImage image_;
  QColor penColor_ = Qt::black;
  PenStyle penStyle_ = PenStyle::Solid;
  QPoint pen_{0, 0};
  std::function<void(QRect)> onChanged_;
};

}  // namespace torvik::plot
