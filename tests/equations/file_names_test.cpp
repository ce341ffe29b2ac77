#include "equations/file_names.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>
#include <string>

#include "case_name.h"

namespace torvik::equations {
namespace {

struct NameCase {
  const char* name;
  std::string bytes;
  std::string message;  // the name as a message shows it
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, BytesComeBackUnchanged) {
  const QByteArray bytes = QByteArray::fromStdString(GetParam().bytes);
  const QString name = FileNameFromBytes(bytes);
  EXPECT_EQ(FileNameBytes(name).toStdString(), GetParam().bytes);
  EXPECT_EQ(FileNameForMessage(name), GetParam().message);
  // Valid UTF-8 is read as Qt reads it, so such names look and compare as Qt's own.
  if (bytes.isValidUtf8()) {
    EXPECT_EQ(name, QFile::decodeName(bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"Ascii", "osc.edf", "osc.edf"},
                      NameCase{"Cyrillic", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.edf",
                               "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.edf"},
                      NameCase{"FourByteCharacter", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
                      NameCase{"Latin1Byte", "osc\xe9.edf", "osc\\xe9.edf"},
                      NameCase{"LoneContinuationByte", "\x80x", "\\x80x"},
                      NameCase{"SequenceCutAtTheEnd", "a\xe2\x82", "a\\xe2\\x82"},
                      NameCase{"SequenceCutByAnAsciiByte", "\xd0/\xd1\x84", "\\xd0/\xd1\x84"},
                      NameCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"},
                      NameCase{"EncodedSurrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      NameCase{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80",
                               "\\xf4\\x90\\x80\\x80"},
                      NameCase{"EveryHighByte", "\xfe\xff", "\\xfe\\xff"}),
    torvik::test::CaseName());

// Two names that differ in one byte that is not UTF-8 stay two names; Qt's decoding makes
// both "a\uFFFD".
TEST(FileNames, NamesThatDifferInAKeptByteDiffer) {
  EXPECT_NE(FileNameFromBytes("a\xfe"), FileNameFromBytes("a\xff"));
  EXPECT_EQ(QFile::decodeName("a\xfe"), QFile::decodeName("a\xff"));
}

}  // namespace
}  // namespace torvik::equations
