#pragma once
// TForm2, the help window: the user documentation in three read-only text boxes. It is
// created once, hidden, and only shown and hidden again; its texts never change.

#include <QWidget>
#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

 signals:
  // Help has hidden itself ("OK" or its frame's close): the main window takes input again.
  void Hidden();

 public slots:
  void Button1Click();  // "OK"

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose

 private:
  std::unique_ptr<Ui::TForm2> ui_;
};
