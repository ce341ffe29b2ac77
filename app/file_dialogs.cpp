#include "app/file_dialogs.h"

#include <QStringList>

namespace torvik::app {

void SetUpEquationFileDialog(QFileDialog& dialog, QFileDialog::AcceptMode mode) {
  // Qt's own dialog: the same on every desktop, and drivable by the tests.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  // Also for opening: a name that does not exist is accepted and fails on opening.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(
      {QStringLiteral("Определение уравнения (*.edf)"), QStringLiteral("Все файлы (*)")});
  // So that the open dialog's filter lists what was saved.
  if (mode == QFileDialog::AcceptSave) dialog.setDefaultSuffix(QLatin1String(kEquationFileSuffix));
}

}  // namespace torvik::app
