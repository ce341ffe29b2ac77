// The lock-key monitor against a real X server (Xvfb, started by the test's wrapper)
// and on the offscreen platform, where it must stay silent.

#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/keyb_thread.h"
#include "child_process.h"
#include "tests/keyb/lock_texts_receiver.h"

// Xlib's macros (None, Bool, Status, ...) clash with Qt's headers: include it last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

constexpr int kTimeoutMs = 10000;  // only a failing check waits this long
constexpr char kNeedsX11[] = "needs the xcb platform on an X server";

torvik::test::Launch OnPipes(std::vector<std::string> arguments) {
  torvik::test::Launch launch;
  launch.streams = torvik::test::Launch::Streams::kPipes;
  launch.arguments = std::move(arguments);
  launch.timeLimitMs = kTimeoutMs;
  return launch;
}

bool OnX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

class KeybThreadTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();

  void WithoutXServerNothingIsEmittedAndItStops();
  void StoppedAtOnceStillRunsOneCycle();
  void PanelTextsFollowTheLocks_data();
  void PanelTextsFollowTheLocks();
  void HeldKeyShowsUntilReleased_data();
  void HeldKeyShowsUntilReleased();
  void WithoutIndicatorsTheLockedModifiersTell();
  void ServerGoneEndsTheMonitorOnly();

 private:
  void SetLocks(bool num, bool caps, bool scroll);
  bool KeyIsDown(const QString& key);
  void RenameIndicator(const char* from, const char* to);

  Display* display_ = nullptr;  // the test's own connection, to set the locks
  QString xdotool_;
};

void KeybThreadTest::initTestCase() {
  if (!OnX11()) return;
  display_ = XOpenDisplay(nullptr);
  QVERIFY2(display_ != nullptr, "cannot open the X display");
  xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  SetLocks(false, false, false);
}

void KeybThreadTest::cleanupTestCase() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void KeybThreadTest::cleanup() {
  if (display_ != nullptr) SetLocks(false, false, false);
}

// Num and Caps Lock light their indicators only through the locked modifiers; the
// Scroll Lock indicator of the default keymap is bound to no real modifier but may
// be lit directly.
void KeybThreadTest::SetLocks(bool num, bool caps, bool scroll) {
  const unsigned int numMask = XkbKeysymToModifiers(display_, XK_Num_Lock);
  const unsigned int capsMask = XkbKeysymToModifiers(display_, XK_Caps_Lock);
  QVERIFY(numMask != 0 && capsMask != 0);
  XkbLockModifiers(display_, XkbUseCoreKbd, numMask | capsMask,
                   (num ? numMask : 0) | (caps ? capsMask : 0));
  const Atom scrollLock = XInternAtom(display_, "Scroll Lock", False);
  QVERIFY(XkbSetNamedIndicator(display_, scrollLock, True, scroll, False, nullptr));
  XSync(display_, False);
}

bool KeybThreadTest::KeyIsDown(const QString& key) {
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(qPrintable(key)));
  char keymap[32];
  XQueryKeymap(display_, keymap);
  return code != 0 && ((keymap[code / 8] >> (code % 8)) & 1);
}

// Stands for a keymap that has no indicator of that name. (Xlib cannot clear a
// name, but a name the monitor does not look for does as well.)
void KeybThreadTest::RenameIndicator(const char* from, const char* to) {
  XkbDescPtr keyboard = XkbAllocKeyboard();
  QVERIFY(keyboard != nullptr);
  QCOMPARE(XkbGetNames(display_, XkbIndicatorNamesMask, keyboard), Success);
  const Atom oldName = XInternAtom(display_, from, False);
  bool renamed = false;
  for (Atom& name : keyboard->names->indicators) {
    if (name == oldName) {
      name = XInternAtom(display_, to, False);
      renamed = true;
    }
  }
  if (renamed) XkbSetNames(display_, XkbIndicatorNamesMask, 0, 0, keyboard);
  XkbFreeKeyboard(keyboard, 0, True);
  XSync(display_, False);
  QVERIFY2(renamed, from);
}

void KeybThreadTest::WithoutXServerNothingIsEmittedAndItStops() {
  if (OnX11()) QSKIP("only without an X server");
  auto monitor = std::make_unique<TKeybThread>();
  LockTextsReceiver receiver(monitor.get());
  monitor->start();
  QTest::qWait(300);  // several poll periods
  QVERIFY(monitor->isRunning());
  monitor.reset();  // asks the body to end and waits for it
  QCoreApplication::sendPostedEvents(&receiver);
  QCOMPARE(receiver.Count(), 0);
}

void KeybThreadTest::StoppedAtOnceStillRunsOneCycle() {
  if (display_ == nullptr) QSKIP(kNeedsX11);
  TKeybThread monitor;
  LockTextsReceiver receiver(&monitor);
  monitor.start();
  monitor.requestInterruption();
  QVERIFY(monitor.wait(kTimeoutMs));
  QCoreApplication::sendPostedEvents(&receiver);  // all the body's signals are posted by now
  QCOMPARE(receiver.Count(), 1);
  QCOMPARE(receiver.Last(), (QStringList{"", "", ""}));
}

void KeybThreadTest::PanelTextsFollowTheLocks_data() {
  QTest::addColumn<bool>("num");
  QTest::addColumn<bool>("caps");
  QTest::addColumn<bool>("scroll");
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("all off") << false << false << false << QStringList{"", "", ""};
  QTest::newRow("num") << true << false << false << QStringList{"NUM", "", ""};
  QTest::newRow("caps") << false << true << false << QStringList{"", "CAPS", ""};
  QTest::newRow("scroll") << false << false << true << QStringList{"", "", "SCROLL"};
  QTest::newRow("num and scroll") << true << false << true << QStringList{"NUM", "", "SCROLL"};
  QTest::newRow("all on") << true << true << true << QStringList{"NUM", "CAPS", "SCROLL"};
}

void KeybThreadTest::PanelTextsFollowTheLocks() {
  if (display_ == nullptr) QSKIP(kNeedsX11);
  QFETCH(bool, num);
  QFETCH(bool, caps);
  QFETCH(bool, scroll);
  QFETCH(QStringList, texts);

  TKeybThread monitor;
  LockTextsReceiver receiver(&monitor);
  monitor.start();
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"", "", ""}), kTimeoutMs);
  SetLocks(num, caps, scroll);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), texts, kTimeoutMs);
  SetLocks(false, false, false);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"", "", ""}), kTimeoutMs);
}

void KeybThreadTest::HeldKeyShowsUntilReleased_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<bool>("capsBefore");
  QTest::addColumn<QStringList>("held");
  QTest::addColumn<QStringList>("released");
  // Scroll Lock's key locks nothing in the default keymap: held is all it shows.
  QTest::newRow("scroll key held")
      << "Scroll_Lock" << false << QStringList{"", "", "SCROLL"} << QStringList{"", "", ""};
  // Switching Caps Lock off: the text stays while the key is down.
  QTest::newRow("caps switched off")
      << "Caps_Lock" << true << QStringList{"", "CAPS", ""} << QStringList{"", "", ""};
  // Switching Num Lock on: the text shows from the key press and stays.
  QTest::newRow("num switched on")
      << "Num_Lock" << false << QStringList{"NUM", "", ""} << QStringList{"NUM", "", ""};
}

void KeybThreadTest::HeldKeyShowsUntilReleased() {
  if (display_ == nullptr) QSKIP(kNeedsX11);
  if (xdotool_.isEmpty()) QSKIP("needs xdotool to press keys");
  QFETCH(QString, key);
  QFETCH(bool, capsBefore);
  QFETCH(QStringList, held);
  QFETCH(QStringList, released);

  SetLocks(false, capsBefore, false);
  TKeybThread monitor;
  LockTextsReceiver receiver(&monitor);
  monitor.start();
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"", capsBefore ? "CAPS" : "", ""}),
                            kTimeoutMs);

  // The X server releases what an XTEST client pressed when it disconnects, so the
  // pressing client stays connected until the release has been seen.
  torvik::test::ChildProcess press(xdotool_.toStdString(),
                                   OnPipes({"keydown", key.toStdString(), "sleep", "30"}));
  QVERIFY(press.Started());
  QTRY_VERIFY_WITH_TIMEOUT(KeyIsDown(key), kTimeoutMs);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), held, kTimeoutMs);
  QCOMPARE(
      torvik::test::RunToEnd(xdotool_.toStdString(), OnPipes({"keyup", key.toStdString()})).status,
      0);
  QTRY_VERIFY_WITH_TIMEOUT(!KeyIsDown(key), kTimeoutMs);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), released, kTimeoutMs);
  press.Signal(SIGKILL);
  press.WaitForExit();
}

void KeybThreadTest::WithoutIndicatorsTheLockedModifiersTell() {
  if (display_ == nullptr) QSKIP(kNeedsX11);
  RenameIndicator("Num Lock", "Num Lock (renamed)");
  RenameIndicator("Caps Lock", "Caps Lock (renamed)");
  Bool lit = False;
  QVERIFY(!XkbGetNamedIndicator(display_, XInternAtom(display_, "Caps Lock", False), nullptr, &lit,
                                nullptr, nullptr));

  TKeybThread monitor;
  LockTextsReceiver receiver(&monitor);
  monitor.start();
  SetLocks(true, true, false);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"NUM", "CAPS", ""}), kTimeoutMs);
  SetLocks(false, false, false);
  QTRY_COMPARE_WITH_TIMEOUT(receiver.Last(), (QStringList{"", "", ""}), kTimeoutMs);

  RenameIndicator("Num Lock (renamed)", "Num Lock");
  RenameIndicator("Caps Lock (renamed)", "Caps Lock");
}

QTEST_MAIN(KeybThreadTest)
#include "keyb_thread_test.moc"

// A server of its own, killed under the monitor: Xlib's default would end the whole process
// from the monitor's thread. The monitor must end alone and leave the rest running.
void KeybThreadTest::ServerGoneEndsTheMonitorOnly() {
  if (!OnX11()) QSKIP(kNeedsX11);
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) QSKIP("needs Xvfb");
  for (int round = 0; round < 3; ++round) {
    torvik::test::ChildProcess server(xvfb.toStdString(),
                                      OnPipes({"-displayfd", "1", "-nolisten", "tcp"}));
    QVERIFY(server.Started());
    QVERIFY(server.WaitForOutput("\n"));  // the display's number
    const QByteArray display = ":" + QByteArray::fromStdString(server.Output()).trimmed();
    TKeybThread monitor(display);
    LockTextsReceiver receiver(&monitor);
    monitor.start();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.Count() > 0, kTimeoutMs);  // connected and polling
    server.Signal(SIGKILL);
    QCOMPARE(server.WaitForExit(), 128 + SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isFinished(), kTimeoutMs);
    // The test's own connection, to the other server, still works.
    QVERIFY(XNoOp(display_) != 0);
    QCOMPARE(XSync(display_, False), 1);
  }
}
