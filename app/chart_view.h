#pragma once
// A chart that people measure: zoom with the wheel (about the point under the mouse) and
// with a rubber band, pan by dragging with the middle button or with the arrow keys, Home
// or a double-click back to the whole view, and the mouse position reported as it moves.

#include <QtCharts/QChartView>

class TChartView : public QChartView {
  Q_OBJECT

 public:
  explicit TChartView(QWidget* parent = nullptr);

  // The ranges that Home returns to; also applied at once.
  void SetWholeView(double xLow, double xHigh, double yLow, double yHigh);
  void ResetView();
  // Multiplies both ranges by `factor` (< 1 zooms in) about the chart value at `position`
  // (viewport coordinates, as the mouse events give them).
  void ZoomAt(QPointF position, double factor);

 signals:
  // The mouse moved to `position` (viewport coordinates) over the plot area, or left it.
  void CursorMoved(QPointF position);
  void CursorLeft();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double whole_[4] = {0, 1, 0, 1};  // x low, x high, y low, y high
  bool panning_ = false;
  QPointF panFrom_;
};
