/*
 * Prepares texts for error messages: the system's reason for an errno value, a shortened echo of
 * foreign text, and a form without raw control characters. EchoedText() and PrintableText() walk
 * the UTF-8 bytes without decoding or validating them.
 */
#include "engine/errors.h"

#include <string.h>

#include <cstdio>

namespace torvik {

namespace {

bool IsContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string SystemReason(int error) {
  char buffer[256];
  // The GNU form: the text may be a static one rather than the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

std::string EchoedText(std::string_view utf8) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if (IsContinuationByte(static_cast<unsigned char>(utf8[at]))) continue;
    // Reached at the first byte of character 201, so the cut never splits a character, and a text
    // of exactly 200 comes back whole.
    if (characters++ == kEchoLimit) return std::string(utf8.substr(0, at)) + "…";
  }
  return std::string(utf8);
}

std::string PrintableText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char escape[8];
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else if (byte == 0xC2 && at + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[at + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[at + 1]) <= 0x9F) {
      // U+0080 to U+009F: the C1 controls, CSI among them.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(utf8[++at]));
      out += escape;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace torvik
