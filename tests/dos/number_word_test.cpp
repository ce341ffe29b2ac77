/*
 * Checks the two stages that turn a typed line into a number: FirstWord cuts out the first word
 * without judging it, and ParseNumberWord converts a word to a double or returns nullopt. The
 * accepted form is narrower than what strtod takes, so the tables pin down the refused spellings
 * as well as the values.
 */
#include "number_word.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

namespace torvikdos {
namespace {

struct WordCase {
  std::string line;
  std::string word;
  friend void PrintTo(const WordCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }
};

class FirstWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(FirstWordTest, TakesFirstWordOfLine) {
  EXPECT_EQ(FirstWord(GetParam().line), GetParam().word) << '"' << GetParam().line << '"';
}

// Control characters separate words just as blanks and tabs do, but a comma does not. The word of
// 70 digits comes back uncut, which leaves the length check to ParseNumberWord.
INSTANTIATE_TEST_SUITE_P(
    Lines, FirstWordTest,
    ::testing::Values(WordCase{"0.5 7", "0.5"}, WordCase{"  \t-3\t", "-3"}, WordCase{"", ""},
                      WordCase{" \t  ", ""}, WordCase{"1,5 x", "1,5"},
                      WordCase{"\x01\x02 12\x05", "12"}, WordCase{"abc", "abc"},
                      WordCase{"  " + std::string(70, '1') + " 2", std::string(70, '1')}));

struct GoodNumber {
  const char* word;
  double value;
  friend void PrintTo(const GoodNumber& c, std::ostream* out) { *out << c.word; }
};

class GoodNumberTest : public ::testing::TestWithParam<GoodNumber> {};

TEST_P(GoodNumberTest, ConvertsDecimalNumber) {
  const std::optional<double> value = ParseNumberWord(GetParam().word);
  ASSERT_TRUE(value.has_value()) << GetParam().word;
  EXPECT_EQ(*value, GetParam().value) << GetParam().word;
}

// A value too small for a double is accepted as 0, as 1e-400 shows, whereas one too large is
// refused (see 1e400 below).
INSTANTIATE_TEST_SUITE_P(Words, GoodNumberTest,
                         ::testing::Values(GoodNumber{"0.5", 0.5}, GoodNumber{"+3", 3.0},
                                           GoodNumber{"-2.25", -2.25}, GoodNumber{"007", 7.0},
                                           GoodNumber{"1e3", 1000.0}, GoodNumber{"1E-3", 0.001},
                                           GoodNumber{"2.5e+2", 250.0}, GoodNumber{"0.0001", 1e-4},
                                           GoodNumber{"1e-400", 0.0}));

// A longer word is no number, whatever a cut of it would read as: "1" and 70 zeros cut to
// 64 characters would be 1e63.
TEST(ParseNumberWord, WordsUpToTheLimitOnly) {
  const std::string longest = "1" + std::string(kMaxWordLength - 1, '0');
  EXPECT_EQ(ParseNumberWord(longest), 1e63);
  EXPECT_EQ(ParseNumberWord("1" + std::string(70, '0')), std::nullopt);
  // Length alone decides: this word has 67 characters and is refused although 1e-65 is well within
  // the range of a double.
  EXPECT_EQ(ParseNumberWord("0." + std::string(kMaxWordLength, '0') + "1"), std::nullopt);
}

TEST(ParseNumberWord, MinusZeroKeepsItsSign) {
  const std::optional<double> value = ParseNumberWord("-0");
  ASSERT_TRUE(value.has_value());
  // -0.0 == 0.0 is true, so an equality check could not see a lost sign.
  EXPECT_TRUE(std::signbit(*value));
}

class BadNumberTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadNumberTest, RejectsWord) {
  EXPECT_FALSE(ParseNumberWord(GetParam()).has_value());
}

// strtod would accept ".5", "5.", "0x10", "inf" and "nan", and would stop early at "12a" or "1,5";
// here digits are required on both sides of a point and the whole word must match.
INSTANTIATE_TEST_SUITE_P(Words, BadNumberTest,
                         ::testing::Values("1,5", "abc", "", ".5", "5.", "1e", "1e+", "+", "-",
                                           "--1", "0x10", "inf", "nan", "1.2.3", "1d5", "12a",
                                           "1e400", "-1e999", "1.5e3.0", "e5"));

}  // namespace
}  // namespace torvikdos
