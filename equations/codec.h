#pragma once
// Windows-1251 bytes <-> QString. Every byte survives a round trip: a byte with no
// character (0x98) decodes to a private-use stand-in, U+F700 + byte, that encodes back to
// the same byte.

#include <QString>
#include <string>
#include <string_view>

#include "engine/errors.h"

namespace torvik::equations {

// The stand-in for a byte that Windows-1251 gives no character.
inline constexpr char16_t kStandInBase = 0xF700;

QString DecodeText(std::string_view bytes);
// A character that the table cannot store becomes '?'; check with IsEncodable first.
std::string EncodeText(const QString& text);
// Whether `text` holds only characters that the table can store.
bool IsEncodable(const QString& text);
// The message of an error as the user reads it (the offending text of a conversion error
// decoded from Windows-1251 and cut as EchoedText does).
QString DisplayMessage(const torvik::Error& error);

}  // namespace torvik::equations
