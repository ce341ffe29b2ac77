#include "app/encodable_validator.h"

#include "equations/codec.h"

namespace torvik::app {

QValidator::State EncodableValidator::validate(QString& input, int& /*pos*/) const {
  for (const char refused : {'\r', '\n', '\x1a'})
    if (input.contains(QLatin1Char(refused))) return Invalid;
  return equations::IsEncodable(input) ? Acceptable : Invalid;
}

}  // namespace torvik::app
