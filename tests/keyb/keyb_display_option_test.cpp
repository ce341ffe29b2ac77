// The lock-key monitor when Qt was given its X server with -display and DISPLAY names
// none: the monitor must watch the server Qt uses.

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <utility>
#include <vector>

#include "app/keyb_thread.h"
#include "tests/keyb/lock_texts_receiver.h"

// Xlib's macros (None, Bool, Status, ...) clash with Qt's headers: include it after them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

constexpr int kTimeoutMs = 10000;  // only a failing check waits this long

}  // namespace

class KeybDisplayOptionTest : public QObject {
  Q_OBJECT

 public:
  explicit KeybDisplayOptionTest(QByteArray server) : server_(std::move(server)) {}

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void MonitorWatchesTheServerQtWasGiven();

 private:
  void SetCapsLock(bool on);

  QByteArray server_;
  Display* display_ = nullptr;  // the test's own connection, to set the lock
};

void KeybDisplayOptionTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY2(qEnvironmentVariableIsEmpty("DISPLAY"), "DISPLAY must name no server here");
  display_ = XOpenDisplay(server_.constData());
  QVERIFY2(display_ != nullptr, server_.constData());
  SetCapsLock(false);
}

void KeybDisplayOptionTest::cleanupTestCase() {
  if (display_ == nullptr) return;
  SetCapsLock(false);
  XCloseDisplay(display_);
}

void KeybDisplayOptionTest::SetCapsLock(bool on) {
  const unsigned int mask = XkbKeysymToModifiers(display_, XK_Caps_Lock);
  QVERIFY(mask != 0);
  XkbLockModifiers(display_, XkbUseCoreKbd, mask, on ? mask : 0);
  XSync(display_, False);
}

void KeybDisplayOptionTest::MonitorWatchesTheServerQtWasGiven() {
  TKeybThread monitor;
  LockTextsReceiver receiver(&monitor);
  SetCapsLock(true);
  monitor.start();
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"", "CAPS", ""}), kTimeoutMs);
  SetCapsLock(false);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"", "", ""}), kTimeoutMs);
}

// Moves the server from DISPLAY to a -display option before Qt starts.
int main(int argc, char** argv) {
  const QByteArray server = qgetenv("DISPLAY");
  if (server.isEmpty()) {
    std::puts("needs an X server named in DISPLAY: skipped");
    return 77;
  }
  qunsetenv("DISPLAY");
  QByteArray option("-display");
  QByteArray serverArgument(server);
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, {option.data(), serverArgument.data()});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  QGuiApplication app(count, args.data());  // takes the -display option out of args
  KeybDisplayOptionTest test(server);
  return QTest::qExec(&test, count, args.data());
}

#include "keyb_display_option_test.moc"
