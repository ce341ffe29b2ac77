#pragma once
// PaintBox1: shows the persistent picture 1:1. It never draws into the picture; before
// the picture's first drawing it paints nothing, so the window's background shows.

#include <QWidget>

#include "plot/picture.h"

class TPaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit TPaintBox(QWidget* parent = nullptr);

  // The picture must outlive this view; it tells the view what changed.
  void SetPicture(torvik::plot::Picture* picture);

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  torvik::plot::Picture* picture_ = nullptr;
};
