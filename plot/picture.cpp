#include "plot/picture.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace torvik::plot {

namespace {

__extension__ typedef __int128 Wide;  // i × delta can exceed 64 bits for far-off end points

// ceil(numerator / denominator) for a positive denominator.
std::int64_t CeilDiv(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator > 0) ++quotient;
  return static_cast<std::int64_t>(quotient);
}

}  // namespace

QColor ButtonFaceColor() {
  return QColor(240, 240, 240);
}

QFont DefaultFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

Picture::Picture(int width, int height) : width_(width), height_(height) {}

void Picture::SetChangedCallback(std::function<void(QRect)> onChanged) {
  onChanged_ = std::move(onChanged);
}

void Picture::EnsureCreated() {
  if (!image_.isNull()) return;
  image_ = QImage(width_, height_, QImage::Format_RGB32);
  image_.fill(Qt::white);
  if (onChanged_) onChanged_(image_.rect());
}

void Picture::SetPen(QColor color, PenStyle style) {
  penColor_ = color;
  penStyle_ = style;
}

void Picture::MoveTo(int x, int y) {
  EnsureCreated();
  pen_ = QPoint(x, y);
}

// Grid-intersection rule of cosmetic lines: along the major axis every pixel from the
// start up to, not including, the end; on the minor axis the pixel nearest the true line,
// a tie going to the smaller coordinate (the upper pixel of an x-major line, the left one
// of a y-major line). The dotted pen alternates one pixel of the pen colour with one white
// pixel, counted from the start pixel, so a dotted line is the same whatever is under it.
void Picture::LineTo(int x, int y) {
  EnsureCreated();
  const QPoint from = pen_;
  pen_ = QPoint(x, y);

  const std::int64_t dx = std::int64_t{x} - from.x();
  const std::int64_t dy = std::int64_t{y} - from.y();
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t steps = xMajor ? std::abs(dx) : std::abs(dy);
  if (steps == 0) return;

  const std::int64_t majorStart = xMajor ? from.x() : from.y();
  const std::int64_t minorStart = xMajor ? from.y() : from.x();
  const std::int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const std::int64_t minorDelta = xMajor ? dy : dx;
  const std::int64_t majorLimit = xMajor ? width_ : height_;
  const std::int64_t minorLimit = xMajor ? height_ : width_;

  // Only the steps whose major coordinate lies on the picture; the rest is clipped.
  std::int64_t first = 0;
  std::int64_t last = steps - 1;
  if (majorStep > 0) {
    first = std::max(first, -majorStart);
    last = std::min(last, majorLimit - 1 - majorStart);
  } else {
    first = std::max(first, majorStart - (majorLimit - 1));
    last = std::min(last, majorStart);
  }
  if (first > last) return;

  const QRgb on = penColor_.rgb();
  const QRgb off = QColor(Qt::white).rgb();
  int left = width_, top = height_, right = -1, bottom = -1;
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t major = majorStart + majorStep * i;
    // minorStart + i·minorDelta/steps, rounded half toward the smaller coordinate.
    const std::int64_t minor =
        minorStart + CeilDiv(Wide{2} * i * minorDelta - steps, Wide{2} * steps);
    if (minor < 0 || minor >= minorLimit) continue;
    const int px = static_cast<int>(xMajor ? major : minor);
    const int py = static_cast<int>(xMajor ? minor : major);
    const bool dotGap = penStyle_ == PenStyle::Dot && i % 2 == 1;
    image_.setPixel(px, py, dotGap ? off : on);
    left = std::min(left, px);
    right = std::max(right, px);
    top = std::min(top, py);
    bottom = std::max(bottom, py);
  }
  if (onChanged_ && right >= 0) onChanged_(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void Picture::Fill(QColor color) {
  EnsureCreated();
  image_.fill(color);
  if (onChanged_) onChanged_(image_.rect());
}

void Picture::FillRect(const QRect& rect, QColor color) {
  EnsureCreated();
  const QRect changed = rect.intersected(image_.rect());
  if (changed.isEmpty()) return;
  QPainter(&image_).fillRect(changed, color);
  if (onChanged_) onChanged_(changed);
}

void Picture::TextOut(int x, int y, const QString& text, const QFont& font, QColor color) {
  EnsureCreated();
  const QFontMetrics metrics(font);
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  {
    QPainter painter(&image_);
    painter.setFont(font);
    painter.fillRect(box, Qt::white);
    painter.setPen(color);
    painter.drawText(x, y + metrics.ascent(), text);
  }
  const QRect changed = box.intersected(image_.rect());
  if (onChanged_ && !changed.isEmpty()) onChanged_(changed);
}

}  // namespace torvik::plot
