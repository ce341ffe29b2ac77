#pragma once
// Closes every message box that a handler opens, as a user pressing OK would, and keeps
// what each box showed.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTimer>

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
};

class MessageBoxWatcher : public QObject {
 public:
  MessageBoxWatcher() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &MessageBoxWatcher::Poll);
    timer_.start();
  }

  const QList<SeenBox>& Seen() const { return seen_; }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen_.append({box->windowTitle(), box->text(), box->icon()});
    box->button(QMessageBox::Ok)->click();
  }

  QTimer timer_;
  QList<SeenBox> seen_;
};
