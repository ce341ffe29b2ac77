#pragma once
// The one place where failures reach the user. Every event handler runs inside Guarded,
// so no exception unwinds through Qt: an error of the family is shown in the error box
// and the event loop goes on.

#include <QString>
#include <QWidget>
#include <exception>
#include <new>
#include <string_view>

#include "engine/errors.h"

namespace torvik::app {

// The application title: the title of every message box.
inline const QString& ApplicationTitle() {
  static const QString title = QStringLiteral("Интегратор V7");
  return title;
}

// Modal error box: title, error icon, the message, OK.
void ShowErrorBox(QWidget* parent, const QString& message);
void ReportError(QWidget* parent, const torvik::Error& error);
// The program's own messages: the same box without icon.
void ShowOwnMessage(QWidget* parent, std::string_view utf8Text);

// False when the handler failed; the error box has been closed by then.
template <class F>
bool Guarded(QWidget* parent, F&& handler) noexcept {
  try {
    handler();
    return true;
  } catch (const torvik::Error& error) {
    ReportError(parent, error);
  } catch (const std::bad_alloc&) {
    ShowErrorBox(parent, QString::fromUtf8(torvik::kOutOfMemoryMessage.data(),
                                           torvik::kOutOfMemoryMessage.size()));
  } catch (const std::exception& other) {
    // Other failures of the library: reported the same way rather than ending the program.
    ShowErrorBox(parent, QString::fromLocal8Bit(other.what()));
  }
  return false;
}

}  // namespace torvik::app
