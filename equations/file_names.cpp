/*
 * Turns the system's file name bytes into a QString and back, and renders a name for messages.
 * Decoding takes one valid sequence or one stray byte at a time. Both ways back go through Split
 * when a name has kept bytes, which hands over text and bytes in their order; a name without them
 * is converted in one call.
 */
#include "equations/file_names.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

namespace torvik::equations {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;  // + the byte, 0x80 to 0xFF

bool IsKeptByte(QChar c) {
  return c.unicode() >= kKeptByteBase + 0x80 && c.unicode() <= kKeptByteBase + 0xFF;
}

bool HasKeptBytes(const QString& name) {
  return std::any_of(name.begin(), name.end(), IsKeptByte);
}

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
qsizetype ValidSequenceLength(QByteArrayView bytes, qsizetype at) {
  // The cast matters where char is signed: 0xE9 would compare as a negative number and pass for
  // ASCII below.
  const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  qsizetype length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;           // the range of the second byte, which rules out overlongs,
  if (lead >= 0xC2 && lead <= 0xDF) {  // surrogates and code points beyond U+10FFFF
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would be the surrogate U+D800; its second byte 0xA0 exceeds 0x9F, so it is refused.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the later bytes are read, as a sequence may be cut off by the end of the
  // name.
  if (at + length > bytes.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (qsizetype k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

// Calls text(stretch) for each stretch of `name` without kept bytes and byte(b) for each
// kept byte, in order.
template <typename Text, typename Byte>
void Split(const QString& name, Text text, Byte byte) {
  qsizetype stretchStart = 0;
  // Runs one step past the last character so that the final stretch is handed over too; a stretch
  // may be empty.
  for (qsizetype at = 0; at <= name.size(); ++at) {
    if (at < name.size() && !IsKeptByte(name[at])) continue;
    text(name.sliced(stretchStart, at - stretchStart));
    if (at < name.size()) byte(static_cast<unsigned char>(name[at].unicode() - kKeptByteBase));
    stretchStart = at + 1;
  }
}

}  // namespace

QString FileNameFromBytes(QByteArrayView bytes) {
  if (bytes.isValidUtf8()) return QFile::decodeName(bytes.toByteArray());
  QString name;
  name.reserve(bytes.size());
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype length = ValidSequenceLength(bytes, at);
    if (length == 0) {
      // For "caf" and E9, the lead E9 needs three bytes but one is left, so it becomes U+DCE9.
      // Advancing by a single byte lets a valid sequence right after it still be recognised.
      name += QChar(static_cast<char16_t>(kKeptByteBase + static_cast<unsigned char>(bytes[at])));
      ++at;
    } else {
      name += QString::fromUtf8(bytes.sliced(at, length));
      at += length;
    }
  }
  return name;
}

QByteArray FileNameBytes(const QString& name) {
  if (!HasKeptBytes(name)) return QFile::encodeName(name);
  QByteArray bytes;
  bytes.reserve(name.size());
  Split(
      name, [&](const QString& stretch) { bytes += stretch.toUtf8(); },
      [&](unsigned char byte) { bytes += static_cast<char>(byte); });
  return bytes;
}

std::string FileNameForMessage(const QString& name) {
  if (!HasKeptBytes(name)) return name.toStdString();
  std::string text;
  Split(
      name, [&](const QString& stretch) { text += stretch.toStdString(); },
      [&](unsigned char byte) {
        // Backslash, x, two digits and the terminator take five bytes.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        text += escape;
      });
  return text;
}

}  // namespace torvik::equations
