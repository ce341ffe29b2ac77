/*
 * Shows one modal message box for errors, with the critical icon, and for the program's own
 * messages, with none; an Error is first turned into its display text.
 */
#include "app/error_report.h"

#include <QMessageBox>

#include "equations/codec.h"

namespace torvik::app {
namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void ShowErrorBox(QWidget* parent, const QString& message) {
  ShowBox(parent, QMessageBox::Critical, message);
}

void ReportError(QWidget* parent, const torvik::Error& error) {
  ShowErrorBox(parent, torvik::equations::DisplayMessage(error));
}

void ShowOwnMessage(QWidget* parent, std::string_view utf8Text) {
  // The size goes along because a string_view need not end in a zero byte.
  ShowBox(parent, QMessageBox::NoIcon,
          QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
}

}  // namespace torvik::app
