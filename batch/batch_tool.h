#pragma once
// torvik-batch: one integration of an equation file without the window, with the window's
// defaults for what the command line does not give. Results go to files (CSV, BMP) and
// the Y label captions to standard output; a failure writes nothing (bar the rare case
// told at WriteResults in batch_tool.cpp).

#include <QString>
#include <QStringList>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/method.h"

namespace torvik::batch {

struct BatchOptions {
  QString equationFile;
  std::optional<QString> stepText;    // Edit1; the locale's "0,0001" when not given
  std::optional<QString> stepCount;   // Edit2; "100000" when not given
  Method method = Method::Rectangle;  // ComboBox2: "--method NAME", rectangle when not given
  QString csvFile;                    // empty: no CSV; "-": standard output, no labels
  QString bmpFile;                    // empty: no picture
  bool exact = false;                 // the CSV gets the exact envelope and the error
  bool analysis = false;              // the analysis as JSON, in place of the labels
  bool help = false;
  bool version = false;  // --help wins over it
};

struct ParsedArguments {
  std::optional<BatchOptions> options;  // nullopt: `error` says why
  QString error;
};

// `arguments` without the program name.
ParsedArguments ParseArguments(const QStringList& arguments);
QString UsageText();

// The whole tool; returns the exit status (0 done, 1 failed, 2 bad command line or
// outputs that would overwrite each other or the equation file). Every failure, running
// out of memory and a standard output that cannot be written included, is a message on
// `err`.
int RunBatchTool(const QStringList& arguments, std::ostream& out, std::ostream& err);

}  // namespace torvik::batch
