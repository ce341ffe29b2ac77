/*
 * Paints the part of a shared picture that Qt asks for, and schedules a repaint of each rectangle
 * the picture reports as changed.
 */
#include "app/paint_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
  // The picture only grows in place; a resize needs no full repaint.
  setAttribute(Qt::WA_StaticContents);
}

void TPaintBox::SetPicture(torvik::plot::Picture* picture) {
  // The old picture's callback captures this view, so it is cleared before the pointer moves on;
  // otherwise that picture would go on updating it.
  if (picture_) picture_->SetChangedCallback({});
  picture_ = picture;
  if (picture_) picture_->SetChangedCallback([this](QRect changed) { update(changed); });
  update();
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  if (!picture_ || !picture_->Exists()) return;
  QPainter painter(this);
  const QRect area = event->rect() & picture_->Image().rect();
  painter.drawImage(area.topLeft(), picture_->Image(), area);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
  QWidget::mouseDoubleClickEvent(event);
}
