#pragma once
// What the main window's entry boxes take: Windows-1251 texts that a table row or an
// equation file can hold.

#include <QValidator>

namespace torvik::app {

// The table holds Windows-1251 texts, so an entry box takes nothing else. Nor does it take
// a line break or the end-of-file mark: the table's file is read line by line up to that
// mark, so such an entry would not read back. Invalid refuses a paste whole.
class EncodableValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace torvik::app
