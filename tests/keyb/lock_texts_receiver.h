#pragma once
// LockTextsReceiver: takes the monitor's texts in the thread it lives in (the test's),
// through a queued connection, so the checks read them without racing the monitor.

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/keyb_thread.h"

class LockTextsReceiver : public QObject {
 public:
  explicit LockTextsReceiver(TKeybThread* monitor) {
    connect(
        monitor, &TKeybThread::LockTexts, this,
        [this](const QString& num, const QString& caps, const QString& scroll) {
          last_ = {num, caps, scroll};
          ++count_;
        },
        Qt::QueuedConnection);
  }

  // The texts of the latest cycle delivered so far.
  QStringList Last() const {
    return count_ == 0 ? QStringList{QStringLiteral("<nothing emitted>")} : last_;
  }
  int Count() const { return count_; }

 private:
  QStringList last_;
  int count_ = 0;
};
