#pragma once
// File names are bytes to the system, and need not be UTF-8; Qt holds them as QString and
// decodes them as UTF-8 (QFile::decodeName), which turns every byte of an invalid sequence
// into U+FFFD, so such a name no longer leads back to its file. Here a name that is valid
// UTF-8 decodes exactly as QFile::decodeName does; a byte that is not part of valid UTF-8
// is kept as the lone surrogate U+DC80 + (byte - 0x80), which valid UTF-8 never yields, so
// FileNameBytes gives back the very bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>

namespace torvik::equations {

QString FileNameFromBytes(QByteArrayView bytes);
// The bytes to hand to the system (QFile::encodeName for names without kept bytes).
QByteArray FileNameBytes(const QString& name);
// The name for a message, in UTF-8, each kept byte written as "\xff".
std::string FileNameForMessage(const QString& name);

}  // namespace torvik::equations
