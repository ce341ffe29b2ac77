// Windows-1251 texts as the window shows and takes them.

#include <gtest/gtest.h>

#include <string>

#include "engine/errors.h"
#include "equations/codec.h"

namespace torvik::equations {
namespace {

TEST(Codec, EveryByteSurvivesDecodeAndEncode) {
  std::string all;
  // The int counter can reach 256 and end the loop, and byte 0 counts as data because the string
  // keeps its own length.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString text = DecodeText(all);
  // One UTF-16 unit per byte: a byte that was dropped or became a surrogate pair would change the
  // size.
  ASSERT_EQ(text.size(), 256);
  EXPECT_TRUE(IsEncodable(text));
  EXPECT_EQ(EncodeText(text), all);
}

struct Mapping {
  unsigned char byte;
  char16_t unit;
};

class CodecMapping : public testing::TestWithParam<Mapping> {};

// Both directions are held against fixed characters, since a round trip alone would still pass if
// two table entries were swapped.
TEST_P(CodecMapping, ByteAndCharacterCorrespond) {
  // The count-and-character constructor gives a string of length one even for byte 0x00.
  const std::string byte(1, static_cast<char>(GetParam().byte));
  EXPECT_EQ(DecodeText(byte), QString(QChar(GetParam().unit)));
  EXPECT_EQ(EncodeText(QString(QChar(GetParam().unit))), byte);
}

INSTANTIATE_TEST_SUITE_P(Codec, CodecMapping,
                         testing::Values(Mapping{'0', u'0'}, Mapping{0x00, 0x0000},
                                         Mapping{0xC0, u'А'}, Mapping{0xFF, u'я'},
                                         Mapping{0xA8, u'Ё'}, Mapping{0xB8, u'ё'},
                                         Mapping{0x88, u'€'}, Mapping{0xB9, u'№'},
                                         Mapping{0x80, u'Ђ'},
                                         // No character: a private-use stand-in.
                                         Mapping{0x98, 0xF798}));

TEST(Codec, RussianTextDecodes) {
  EXPECT_EQ(DecodeText("\xCF\xEE\xF0\xFF\xE4\xEE\xEA"), QString::fromUtf8("Порядок"));
  EXPECT_EQ(EncodeText(QString::fromUtf8("Нач. условие")),
            "\xCD\xE0\xF7. \xF3\xF1\xEB\xEE\xE2\xE8\xE5");
}

TEST(Codec, CharactersOutsideTheCodePageAreRefused) {
  EXPECT_TRUE(IsEncodable(QString()));
  EXPECT_TRUE(IsEncodable(QString::fromUtf8("-0,5e3 Ёё")));
  EXPECT_FALSE(IsEncodable(QString::fromUtf8("ä")));   // Latin-1, not in 1251
  EXPECT_FALSE(IsEncodable(QString::fromUtf8("1Ω")));  // Greek
  EXPECT_FALSE(IsEncodable(QString::fromUtf8("x😀")));  // outside the BMP
  // If 0xF799 were accepted too, two characters would stand for byte 0x99 and a round trip would
  // change the text.
  EXPECT_FALSE(IsEncodable(QString(QChar(0xF799))));   // stand-in of a byte that has a character
  // EncodeText does not fail on such text but puts one '?' per character, so a caller that must
  // not lose anything asks IsEncodable first.
  EXPECT_EQ(EncodeText(QString::fromUtf8("aäb")), "a?b");
}

TEST(Codec, ConversionErrorShowsTheDecodedText) {
  const ConversionError integer(ConversionError::Kind::Integer, "\xF5");
  EXPECT_EQ(DisplayMessage(integer), QString::fromUtf8("'х' is not a valid integer value"));
  // "%1" is also the place marker of QString::arg, and has to come out of the message as typed.
  const ConversionError real(ConversionError::Kind::Float, "0.5%1");
  EXPECT_EQ(DisplayMessage(real), QString::fromUtf8("'0.5%1' is not a valid floating point value"));
}

TEST(Codec, OtherErrorsShowTheirUtf8Message) {
  EXPECT_EQ(DisplayMessage(FloatError::Overflow()), QString("Floating point overflow"));
  // Read as Windows-1251, the four Cyrillic letters of the path would show as eight characters,
  // two for each.
  EXPECT_EQ(DisplayMessage(FileError("Cannot open file \"/tmp/файл\". No such file or directory")),
            QString::fromUtf8("Cannot open file \"/tmp/файл\". No such file or directory"));
}

}  // namespace
}  // namespace torvik::equations
