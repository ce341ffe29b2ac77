#include "app/chart_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QValueAxis>
#include <cmath>

namespace {

constexpr double kWheelZoomPerNotch = 0.8;  // one notch in shows 80% of the range
constexpr double kKeyPanFraction = 0.1;     // an arrow key moves a tenth of the plot

QValueAxis* Axis(QChart* chart, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = chart->axes(orientation);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

}  // namespace

TChartView::TChartView(QWidget* parent) : QChartView(parent) {
  setRubberBand(QChartView::RectangleRubberBand);
  setRenderHint(QPainter::Antialiasing);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TChartView::SetWholeView(double xLow, double xHigh, double yLow, double yHigh) {
  whole_[0] = xLow;
  whole_[1] = xHigh;
  whole_[2] = yLow;
  whole_[3] = yHigh;
  ResetView();
}

void TChartView::ResetView() {
  // The ranges are set directly rather than through QChart::zoomReset, which would go
  // back to the ranges before the first zoom, not to the current run's.
  if (QValueAxis* x = Axis(chart(), Qt::Horizontal)) x->setRange(whole_[0], whole_[1]);
  if (QValueAxis* y = Axis(chart(), Qt::Vertical)) y->setRange(whole_[2], whole_[3]);
}

void TChartView::ZoomAt(QPointF position, double factor) {
  QValueAxis* x = Axis(chart(), Qt::Horizontal);
  QValueAxis* y = Axis(chart(), Qt::Vertical);
  if (!x || !y || chart()->series().isEmpty()) return;
  const QPointF centre = chart()->mapToValue(mapToScene(position.toPoint()));
  x->setRange(centre.x() + (x->min() - centre.x()) * factor,
              centre.x() + (x->max() - centre.x()) * factor);
  y->setRange(centre.y() + (y->min() - centre.y()) * factor,
              centre.y() + (y->max() - centre.y()) * factor);
}

void TChartView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  ZoomAt(event->position(), std::pow(kWheelZoomPerNotch, notches));
  event->accept();
}

void TChartView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    panning_ = true;
    panFrom_ = event->position();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    const QPointF moved = event->position() - panFrom_;
    panFrom_ = event->position();
    // The curve follows the mouse: the visible range moves the other way.
    chart()->scroll(-moved.x(), moved.y());
  }
  if (chart()->plotArea().contains(mapToScene(event->position().toPoint())))
    emit CursorMoved(event->position());
  else
    emit CursorLeft();
  QChartView::mouseMoveEvent(event);
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    panning_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void TChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ResetView();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

void TChartView::keyPressEvent(QKeyEvent* event) {
  const QRectF area = chart()->plotArea();
  const double dx = area.width() * kKeyPanFraction;
  const double dy = area.height() * kKeyPanFraction;
  switch (event->key()) {
    case Qt::Key_Left:
      chart()->scroll(-dx, 0);
      break;
    case Qt::Key_Right:
      chart()->scroll(dx, 0);
      break;
    case Qt::Key_Up:
      chart()->scroll(0, dy);
      break;
    case Qt::Key_Down:
      chart()->scroll(0, -dy);
      break;
    case Qt::Key_Home:
      ResetView();
      break;
    default:
      QChartView::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TChartView::leaveEvent(QEvent* event) {
  emit CursorLeft();
  QChartView::leaveEvent(event);
}
