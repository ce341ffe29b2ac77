#pragma once
// What a test of the main window's commands works in: a fresh working directory (export
// looks for its file names there first), the two windows as start-up makes them, shown,
// and a watcher that closes every message box. Everything goes back at its end.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "message_box_watcher.h"
#include "program_windows.h"

struct WindowSession {
  WindowSession() : previousDir(QDir::currentPath()) {
    QDir::setCurrent(workDir.path());
    windows = std::make_unique<ProgramWindows>();
    exposed = QTest::qWaitForWindowExposed(windows->main.get());
    watcher = std::make_unique<MessageBoxWatcher>();
  }
  ~WindowSession() {
    watcher.reset();
    windows.reset();
    QDir::setCurrent(previousDir);
  }

  QTemporaryDir workDir;
  QString previousDir;
  std::unique_ptr<ProgramWindows> windows;
  bool exposed = false;
  std::unique_ptr<MessageBoxWatcher> watcher;
};
