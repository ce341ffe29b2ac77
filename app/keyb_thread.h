#pragma once
// TKeybThread: polls NumLock, CapsLock and ScrollLock every 50 ms on its own X11
// connection and hands the three status texts to the user-interface thread. It touches
// no widget; the terminate flag is QThread's interruption request. When the X server goes
// away the monitor just ends; the window's own connection ends the program (status 1).

#include <QByteArray>
#include <QString>
#include <QThread>

class TKeybThread : public QThread {
  Q_OBJECT

 public:
  // Construct on the user-interface thread: it reads which X server Qt is using.
  explicit TKeybThread(QObject* parent = nullptr);
  // Watches the X server of that name (":1"), whatever platform Qt runs on.
  explicit TKeybThread(const QByteArray& serverName, QObject* parent = nullptr);
  // Asks the body to end and waits for it.
  ~TKeybThread() override;

 signals:
  // "NUM"/"", "CAPS"/"", "SCROLL"/"" for one poll cycle; connect queued.
  void LockTexts(const QString& num, const QString& caps, const QString& scroll);

 protected:
  void run() override;  // Execute

 private:
  bool onX11_ = false;     // Qt runs on the xcb platform
  QByteArray serverName_;  // the X display Qt uses; empty: the one DISPLAY names
};
