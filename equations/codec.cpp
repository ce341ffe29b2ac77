#include "equations/codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace torvik::equations {

namespace {

// Windows-1251 is one byte per character, each in the Basic Multilingual Plane, so the
// system codec is asked once for each of the 256 bytes and the answers are kept: texts
// of the table are short and many, and a codec call per text would cost more than the
// text itself.
class CodePage {
 public:
  CodePage() {
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("The system has no Windows-1251 codec");
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[4] = {};
      char* inPtr = &in;
      char* outPtr = reinterpret_cast<char*>(out);
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != std::size_t(-1) &&
                             sizeof out - outLeft == 2;
      toUnicode_[b] = converted ? static_cast<char16_t>(out[0] | (out[1] << 8))
                                : static_cast<char16_t>(kStandInBase + b);
      toByte_[b] = {toUnicode_[b], static_cast<char>(b)};
    }
    iconv_close(cd);
    std::sort(toByte_.begin(), toByte_.end());
  }

  char16_t ToUnicode(unsigned char byte) const { return toUnicode_[byte]; }

  // The byte of `unit`, or false when the code page has none.
  bool ToByte(char16_t unit, char& byte) const {
    if (unit < 0x80 && toUnicode_[unit] == unit) {
      byte = static_cast<char>(unit);
      return true;
    }
    const auto found =
        std::lower_bound(toByte_.begin(), toByte_.end(), std::pair<char16_t, char>{unit, '\0'},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (found == toByte_.end() || found->first != unit) return false;
    byte = found->second;
    return true;
  }

 private:
  std::array<char16_t, 256> toUnicode_{};
  std::array<std::pair<char16_t, char>, 256> toByte_{};
};

const CodePage& Cp1251() {
  static const CodePage page;
  return page;
}

}  // namespace

QString DecodeText(std::string_view bytes) {
  const CodePage& page = Cp1251();
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (char c : bytes) *out++ = QChar(page.ToUnicode(static_cast<unsigned char>(c)));
  return text;
}

std::string EncodeText(const QString& text) {
  const CodePage& page = Cp1251();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    char byte;
    bytes.push_back(page.ToByte(c.unicode(), byte) ? byte : '?');
  }
  return bytes;
}

bool IsEncodable(const QString& text) {
  const CodePage& page = Cp1251();
  char byte;
  return std::all_of(text.begin(), text.end(),
                     [&](QChar c) { return page.ToByte(c.unicode(), byte); });
}

QString DisplayMessage(const torvik::Error& error) {
  if (const auto* conversion = dynamic_cast<const ConversionError*>(&error)) {
    const QString message = QString::fromUtf8(ConversionError::Format(conversion->kind(), "%1"));
    // Cut as it is shown; the table keeps the text whole.
    const QString text = DecodeText(conversion->text());
    return message.arg(QString::fromStdString(EchoedText(text.toStdString())));
  }
  return QString::fromUtf8(error.what());
}

}  // namespace torvik::equations
