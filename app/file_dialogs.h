#pragma once
// The file dialogs of "Загрузить" and "Сохранить": equation files by their suffix, every
// file on request, and a save that adds the suffix to a name typed without one and asks
// before it replaces a file.

#include <QFileDialog>

namespace torvik::app {

inline constexpr const char* kEquationFileSuffix = "edf";

// Sets up `dialog` for opening (AcceptOpen) or saving (AcceptSave) an equation file.
void SetUpEquationFileDialog(QFileDialog& dialog, QFileDialog::AcceptMode mode);

}  // namespace torvik::app
