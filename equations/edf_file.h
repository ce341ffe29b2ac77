#pragma once
// The equation definition file (.edf): "DEQ V7.S DEF", a discarded line, then the three
// lists of the table, each ended by its own marker, CR LF line ends.

#include <QString>
#include <functional>
#include <string_view>

#include "equations/equation_table.h"

namespace torvik::equations {

inline constexpr std::string_view kBadDataMessage = "Ошибка загрузки файла - неверные данные";

enum class LoadOutcome {
  Loaded,        // the table holds the file's rows
  NotEquation,   // first line is not the signature: table unchanged, nothing shown
  BadData,       // kBadDataMessage was shown, then the table was emptied
};

// Throws FileError. Never destroys the file it replaces: on failure the old file stays whole.
void SaveEquationFile(const EquationTable& table, const QString& fileName);
// Throws FileError ("Cannot open file "%s". %s", read failures). `showMessage` shows the
// program's own message box and returns when the user has closed it.
LoadOutcome LoadEquationFile(EquationTable& table, const QString& fileName,
                             const std::function<void(std::string_view)>& showMessage);

}  // namespace torvik::equations
