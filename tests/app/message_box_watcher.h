#pragma once
// Closes every message box that a handler opens, as a user pressing OK would, and keeps
// what each box showed. A test can look at the window while a box is up.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QStringList buttons{};  // their texts, in the order the box was given them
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
  // The button pressed in a box without OK (a question); without one, its Escape
  // button, so that no test waits on a box.
  void Answer(QMessageBox::StandardButton button) { answer_ = button; }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    QStringList buttons;
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    seen_.append({box->windowTitle(), box->text(), box->icon(), buttons});
    if (look_) look_();
    QAbstractButton* press = box->button(QMessageBox::Ok);
    if (!press) press = box->button(answer_);
    if (!press) press = box->escapeButton();
    if (press)
      press->click();
    else
      box->reject();
  }

  QTimer timer_;
  QList<SeenBox> seen_;
  std::function<void()> look_;
  QMessageBox::StandardButton answer_ = QMessageBox::NoButton;
};
