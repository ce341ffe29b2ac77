#include "app/keyb_thread.h"

#include <QGuiApplication>

// Xlib's macros (None, Bool, Status, ...) clash with Qt's headers: include it after them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <atomic>
#include <mutex>

namespace {

constexpr unsigned long kPollMs = 50;

struct LockKey {
  KeySym keysym;
  const char* indicator;  // XKB indicator name
  const char* text;       // status text while the lock is on or the key is down
};

// The order in which every cycle handles the keys.
constexpr std::array<LockKey, 3> kLockKeys{{
    {XK_Num_Lock, "Num Lock", "NUM"},
    {XK_Caps_Lock, "Caps Lock", "CAPS"},
    {XK_Scroll_Lock, "Scroll Lock", "SCROLL"},
}};

// A lock is on when its indicator is lit. A keymap without that indicator still
// tells it through the locked modifier the lock key is bound to, if any.
bool LockIsOn(Display* display, const LockKey& key) {
  const Atom name = XInternAtom(display, key.indicator, True);
  Bool lit = False;
  if (name != None && XkbGetNamedIndicator(display, name, nullptr, &lit, nullptr, nullptr))
    return lit;
  const unsigned int mask = XkbKeysymToModifiers(display, key.keysym);
  if (mask == 0) return false;
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & mask) != 0;
}

bool KeyIsDown(Display* display, const std::array<char, 32>& keymap, const LockKey& key) {
  const KeyCode code = XKeysymToKeycode(display, key.keysym);
  if (code == 0) return false;
  return (keymap[code / 8] >> (code % 8)) & 1;
}

// When a connection breaks, Xlib calls one I/O error handler for the whole process, whose
// default (and Qt's) ends the process with exit(): from the monitor's thread, while the
// user-interface thread still runs, that crashed the program. The monitor's connections are
// listed here; for them the handler returns and the connection's own exit handler ends only
// the monitor, while Qt sees its own connection break and ends the program on its thread.
// Plain atomics, so that the list outlives the static destructors of an exit.
constexpr std::size_t kMonitorSlots = 8;
std::array<std::atomic<Display*>, kMonitorSlots> monitorDisplays{};
std::atomic<XIOErrorHandler> previousIOErrorHandler = nullptr;

int OnIOError(Display* display) {
  for (const auto& slot : monitorDisplays)
    if (slot.load() == display) return 0;
  const XIOErrorHandler previous = previousIOErrorHandler.load();
  return previous != nullptr ? previous(display) : 0;
}

void OnMonitorConnectionLost(Display* /*display*/, void* lost) {
  static_cast<std::atomic<bool>*>(lost)->store(true);
}

// A connection that breaks ends its monitor; false when there is no slot left for it.
bool WatchForLoss(Display* display, std::atomic<bool>* lost) {
  static std::once_flag installed;
  std::call_once(installed, [] { previousIOErrorHandler = XSetIOErrorHandler(OnIOError); });
  for (auto& slot : monitorDisplays) {
    Display* empty = nullptr;
    if (slot.compare_exchange_strong(empty, display)) {
      XSetIOErrorExitHandler(display, OnMonitorConnectionLost, lost);
      return true;
    }
  }
  return false;
}

void StopWatching(Display* display) {
  for (auto& slot : monitorDisplays) {
    Display* watched = display;
    slot.compare_exchange_strong(watched, nullptr);
  }
}

}  // namespace

// Qt may have been given its server with -display rather than DISPLAY; the monitor
// opens its own connection to that same server.
TKeybThread::TKeybThread(QObject* parent) : QThread(parent) {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr) return;
  onX11_ = true;
  if (Display* display = x11->display(); display != nullptr) serverName_ = XDisplayString(display);
}

TKeybThread::TKeybThread(const QByteArray& serverName, QObject* parent)
    : QThread(parent), onX11_(true), serverName_(serverName) {}

TKeybThread::~TKeybThread() {
  requestInterruption();
  wait();
}

void TKeybThread::run() {
  // Only an X server can tell the lock keys; elsewhere the panels stay empty.
  Display* display = nullptr;
  if (onX11_) display = XOpenDisplay(serverName_.isEmpty() ? nullptr : serverName_.constData());
  std::atomic<bool> lost = false;
  if (display != nullptr && !WatchForLoss(display, &lost)) {
    XCloseDisplay(display);
    display = nullptr;
  }
  if (display == nullptr) {
    while (!isInterruptionRequested()) msleep(kPollMs);
    return;
  }

  std::array<QString, kLockKeys.size()> texts;
  do {
    // Lets Xlib take in keyboard-mapping changes, so keycodes stay current.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    std::array<char, 32> keymap{};
    XQueryKeymap(display, keymap.data());
    for (std::size_t i = 0; i < kLockKeys.size(); ++i) {
      const LockKey& key = kLockKeys[i];
      const bool shown = LockIsOn(display, key) || KeyIsDown(display, keymap, key);
      texts[i] = shown ? QString::fromLatin1(key.text) : QString();
    }
    // A cycle cut by a lost connection has read nothing true.
    if (lost.load()) break;
    emit LockTexts(texts[0], texts[1], texts[2]);
    msleep(kPollMs);
  } while (!isInterruptionRequested() && !lost.load());

  StopWatching(display);
  XCloseDisplay(display);
}
