// A stand-in for the program, for developing the end-to-end test before the real
// window exists: the same title, the controls the test drives at their places, a
// red curve after a run, the lock-key panels and a run that yields to the event loop.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <cmath>

#include "keyb_thread.h"
#include "ui_stand_in_form.h"

class StandIn : public QWidget {
 public:
  StandIn() {
    ui_.setupUi(this);
    setWindowTitle(QStringLiteral("Интегратор V7 by Trelmor 'n' ZEL Software"));
    status_ = new QWidget(this);
    for (int i = 0; i < 5; ++i) {
      panels_[i] = new QLabel(status_);
      panels_[i]->setGeometry(i == 0 ? 0 : 650 + 50 * i, 0, i == 0 ? 700 : 50, 19);
    }
    connect(ui_.SpeedButton5, &QPushButton::clicked, this, [this] { ++rows_; });
    connect(ui_.BitBtn1, &QPushButton::clicked, this, [this] { Run(); });
    connect(&monitor_, &TKeybThread::LockTexts, this,
            [this](const QString& num, const QString& caps, const QString& scroll) {
              panels_[1]->setText(num);
              panels_[2]->setText(caps);
              panels_[3]->setText(scroll);
            });
    monitor_.start();
  }

 protected:
  // A close in the middle of a run ends the run, so the event loop can end too.
  void closeEvent(QCloseEvent*) override { closed_ = true; }

  void resizeEvent(QResizeEvent*) override { status_->setGeometry(0, height() - 19, width(), 19); }

 private:
  void Run() {
    const long steps = ui_.Edit2->text().toLong();
    sum_ = 0;
    for (long i = 1; i <= steps; ++i) {
      sum_ += std::sin(i * 1e-4);
      if (i % 10000 == 0) QApplication::processEvents();
      if (closed_) return;
    }
    if (rows_ < 2) return;
    QPixmap picture(494, 452);
    picture.fill(Qt::lightGray);
    QPainter painter(&picture);
    painter.setPen(Qt::red);
    for (int x = 1; x < 494; ++x)
      painter.drawLine(x - 1, 211 - int(200 * std::cos((x - 1) / 49.4)), x,
                       211 - int(200 * std::cos(x / 49.4)));
    ui_.PaintBox1->setPixmap(picture);
  }

  Ui::StandInForm ui_;
  QWidget* status_;
  QLabel* panels_[5];
  int rows_ = 0;
  bool closed_ = false;
  double sum_ = 0;  // kept in the object, so the run's work is not optimised away
  TKeybThread monitor_;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StandIn window;
  window.show();
  return app.exec();
}
