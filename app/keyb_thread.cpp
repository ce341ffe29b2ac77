// Placeholder until the lock-key monitor lands: it polls nothing and leaves the panels
// empty, but starts and stops like the real one.

#include "app/keyb_thread.h"

TKeybThread::TKeybThread(QObject* parent) : QThread(parent) {}

TKeybThread::~TKeybThread() {
  requestInterruption();
  wait();
}

void TKeybThread::run() {
  while (!isInterruptionRequested()) msleep(50);
}
