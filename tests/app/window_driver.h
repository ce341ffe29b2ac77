#pragma once
// Drives the main window as the user does: a click on a named button, an item of a combo
// box chosen by key, a row of the table entered through the three entry boxes and "+".

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

inline void Click(QWidget* window, const char* name) {
  QTest::mouseClick(window->findChild<QAbstractButton*>(name), Qt::LeftButton);
}

// For the buttons that the form keeps hidden: a mouse cannot reach them.
inline void ClickHidden(QWidget* window, const char* name) {
  window->findChild<QAbstractButton*>(name)->click();
}

// From the first item, as many steps down as the index.
inline void Choose(QWidget* window, const char* combo, int index) {
  auto* box = window->findChild<QComboBox*>(combo);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
}

inline void Enter(QWidget* window, const QString& order, const QString& coefficient,
                  const QString& initial) {
  window->findChild<QLineEdit*>("Edit5")->setText(order);
  window->findChild<QLineEdit*>("Edit3")->setText(coefficient);
  window->findChild<QLineEdit*>("Edit4")->setText(initial);
  Click(window, "SpeedButton5");
}

// y'' = -y, y(0) = 1, y'(0) = 0.
inline void EnterOscillator(QWidget* window) {
  Enter(window, "0", "-1", "1");
  Enter(window, "1", "0", "0");
}

inline QLabel* Label(QWidget* window, const QString& name) {
  return window->findChild<QLabel*>(name);
}

// The status bar's first panel.
inline QString Panel0(QWidget* window) {
  return Label(window, "StatusBar1Panel0")->text();
}
