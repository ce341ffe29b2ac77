#pragma once
// Closes every message box that a handler opens, as a user pressing OK would, and keeps
// what each box showed. A test can look at the window while a box is up.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTimer>
#include <functional>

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
  // Called with each box up, before it is closed.
  void WhileShown(std::function<void()> look) { look_ = std::move(look); }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen_.append({box->windowTitle(), box->text(), box->icon()});
    if (look_) look_();
    box->button(QMessageBox::Ok)->click();
  }

  QTimer timer_;
  QList<SeenBox> seen_;
  std::function<void()> look_;
};
