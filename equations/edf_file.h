#pragma once
// The equation definition file (.edf): "DEQ V7.S DEF", a discarded line, then the three
// lists of the table, each ended by its own marker, CR LF line ends.

#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "equations/equation_table.h"

namespace torvik::equations {

inline constexpr std::string_view kSignature = "DEQ V7.S DEF";
inline constexpr std::string_view kBadDataMessage = "Ошибка загрузки файла - неверные данные";

enum class LoadOutcome {
  Loaded,       // the table holds the file's rows
  NotEquation,  // first line is not the signature: table unchanged, nothing shown
  BadData,      // kBadDataMessage was shown, then the table was emptied
};

using ShowMessage = std::function<void(std::string_view)>;

// Throws FileError ("Cannot create file "%s". %s", "Cannot write file "%s". %s"). Never
// destroys the file it replaces: the table goes to a temporary file that then takes the
// old one's place, so on failure the old file stays whole. A device or FIFO is written
// to, and a file whose directory takes no temporary file is written in place with its
// old bytes put back on failure (WholeFileWriter).
void SaveEquationFile(const EquationTable& table, const QString& fileName);
// Throws FileError ("Cannot open file "%s". %s", "Cannot read file "%s". %s"); the
// whole file is read before the table is touched, so a failed read changes nothing.
// `showMessage` shows the program's own message box and returns when the user has closed it.
LoadOutcome LoadEquationFile(EquationTable& table, const QString& fileName,
                             const ShowMessage& showMessage);

// The same two operations on the file's bytes, without the file.
struct ParsedEquationFile {
  LoadOutcome outcome = LoadOutcome::NotEquation;
  // Whether the reader got as far as emptying the table (the first three lines read).
  bool tableEmptied = false;
  // What the reader had appended when it stopped; for BadData the lists that the table
  // shows while the message is up.
  EquationTable::Lists lists;
};
ParsedEquationFile ParseEquationFile(std::string_view bytes);
LoadOutcome LoadEquationBytes(EquationTable& table, std::string_view bytes,
                              const ShowMessage& showMessage);
std::string EquationFileBytes(const EquationTable::Lists& lists);

}  // namespace torvik::equations
