/*
 * Checks the conversions between numbers and text in both directions, mostly by tables. A small
 * struct holds one row, a fixture takes it as its parameter, and the TEST_P body runs once for
 * each row, so a new case needs only a new row. FormatGeneral and StrToFloat receive the decimal
 * separator as an argument, and the rows try both the comma and the point. One test joins the two
 * directions by formatting the largest doubles and reading the text back. Refused input is checked
 * through the exception's type and, for conversions from text, through its message and kind.
 */
#include "engine/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/errors.h"
#include "expect_throw_msg.h"

namespace torvik {
namespace {

// The value is a long double so that a row can hold what no double can, such as 1E4000L or
// 999999999999999.9L. A row written without the L suffix, such as 0.1 + 0.2, brings the double's
// own error with it, and the 15 digits have to hide that.
struct FormatCase {
  long double value;
  char separator;
  const char* text;
};

class FormatGeneralTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatGeneralTest, WritesFifteenSignificantDigits) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text);
}

// The rows fix where the notation changes: 0.0001 and 1E14 are written out, while 0.000099999 and
// 1E15 take an exponent, which has neither a plus sign nor padding zeros. Minus zero loses its
// sign. 12345678901234567 has 17 digits, so the last two, 67, round the fifteenth from 5 to 6.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatGeneralTest,
    ::testing::Values(FormatCase{0.0L, ',', "0"}, FormatCase{-0.0L, ',', "0"},
                      FormatCase{5.0L, ',', "5"}, FormatCase{-2.5L, ',', "-2,5"},
                      FormatCase{-2.5L, '.', "-2.5"}, FormatCase{100.0L, ',', "100"},
                      // The double nearest 0.0001 is a little above it; 15 digits hide that.
                      FormatCase{0.0001, ',', "0,0001"}, FormatCase{0.0001L, '.', "0.0001"},
                      FormatCase{0.00012345L, '.', "0.00012345"},
                      FormatCase{0.000099999L, ',', "9,9999E-5"}, FormatCase{5E-5L, ',', "5E-5"},
                      FormatCase{1E15L, ',', "1E15"}, FormatCase{1E14L, ',', "100000000000000"},
                      FormatCase{999999999999999.0L, ',', "999999999999999"},
                      // Rounds up to a new leading digit and so to the next decade.
                      FormatCase{999999999999999.9L, ',', "1E15"},
                      FormatCase{0.99999999999999999L, ',', "1"},
                      FormatCase{1.0L / 3, ',', "0,333333333333333"},
                      FormatCase{2.0L / 3, '.', "0.666666666666667"},
                      FormatCase{0.1 + 0.2, ',', "0,3"}, FormatCase{123456.789L, ',', "123456,789"},
                      FormatCase{12345678901234567.0L, ',', "1,23456789012346E16"},
                      FormatCase{-1.5E20L, ',', "-1,5E20"}, FormatCase{1E-300L, ',', "1E-300"},
                      FormatCase{1.7E308L, ',', "1,7E308"},
                      FormatCase{-2.5E-310L, '.', "-2.5E-310"}, FormatCase{1E4000L, ',', "1E4000"},
                      // Rounding up would pass the largest double: cut toward zero instead.
                      FormatCase{std::numeric_limits<double>::max(), ',', "1,79769313486231E308"},
                      FormatCase{-std::numeric_limits<double>::max(), '.',
                                 "-1.79769313486231E308"}));

// Every double the program can hold is written as a text that its own conversion takes
// back, the largest ones included, where 15 digits would round up past the range.
TEST(FormatGeneralTest, LargestDoublesReadBack) {
  double value = std::numeric_limits<double>::max();
  // Neighbouring doubles are about 2E292 apart here and the fifteenth digit is worth 1E294, so
  // 2000 steps cross some 40 values of that digit, both next to the limit and clear of it.
  for (int k = 0; k < 2000; ++k, value = std::nextafter(value, 0.0)) {
    for (const double signed_value : {value, -value}) {
      const std::string text = FormatGeneral(signed_value, ',');
      double read = 0;
      ASSERT_NO_THROW(read = StrToFloat(text, ',')) << text;
      // Only the sign is compared, because 15 digits do not bring back the exact double: the
      // largest one reads back slightly smaller.
      EXPECT_EQ(std::signbit(read), std::signbit(signed_value)) << text;
    }
  }
}

// Below the smallest double the 15 digits read back as zero, which is no overflow: they
// are rounded as anywhere else, not cut as next to the largest double.
TEST(FormatGeneralTest, ValuesBelowTheDoubleRangeAreRounded) {
  // The factor 0.4L keeps the product in long double. As a double it would round to zero, being
  // less than half of the smallest denormal.
  const long double belowLeast = std::numeric_limits<double>::denorm_min() * 0.4L;
  // The exact digits go on as 1,976262583364986, so rounding ends in 499 where cutting would end
  // in 498. The next value tells the two apart in the same way, with 346 against 345.
  EXPECT_EQ(FormatGeneral(belowLeast, ','), "1,97626258336499E-324");
  EXPECT_EQ(FormatGeneral(-1.234567890123456789E-330L, '.'), "-1.23456789012346E-330");
}

TEST(FormatGeneralTest, RefusesNonFiniteValues) {
  EXPECT_THROW(FormatGeneral(std::numeric_limits<long double>::infinity(), ','), FloatError);
  EXPECT_THROW(FormatGeneral(std::numeric_limits<long double>::quiet_NaN(), ','), FloatError);
}

// The CSV files' numbers: 17 significant digits and "." whatever the locale.
TEST(RoundTripNumberTest, SeventeenDigitsWithAPoint) {
  // Seventeen digits identify a double uniquely, so the nearest double shows through: 1e300 ends
  // in a 1, and -5e-324 appears as the smallest denormal. Trailing zeros are dropped, and the
  // exponent is a small e with its sign, unlike FormatGeneral's.
  EXPECT_EQ(RoundTripNumber(0), "0");
  EXPECT_EQ(RoundTripNumber(-7.5), "-7.5");
  EXPECT_EQ(RoundTripNumber(1.0 / 3), "0.33333333333333331");
  EXPECT_EQ(RoundTripNumber(1e300), "1.0000000000000001e+300");
  EXPECT_EQ(RoundTripNumber(-5e-324), "-4.9406564584124654e-324");
}

struct FloatCase {
  const char* text;
  char separator;
  double value;
};

class StrToFloatValidTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(StrToFloatValidTest, ConvertsToTheNearestDouble) {
  const FloatCase& c = GetParam();
  const double value = StrToFloat(c.text, c.separator);
  EXPECT_EQ(value, c.value) << c.text;
  // Zeros of either sign compare equal, so the sign needs its own check. The rows "-0" and
  // "-0,001E-400" depend on it.
  EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
}

// Accepted forms include spaces on both sides, a leading plus, either case of the exponent letter,
// and a separator with digits on one side only. A zero with a huge exponent, 0E999999, is zero and
// not an overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloatValidTest,
    ::testing::Values(FloatCase{"0", ',', 0.0}, FloatCase{"-0", ',', -0.0},
                      FloatCase{"5", ',', 5.0}, FloatCase{"-2,5", ',', -2.5},
                      FloatCase{"-2.5", '.', -2.5}, FloatCase{"0,0001", ',', 0.0001},
                      FloatCase{"5E-5", ',', 5E-5}, FloatCase{"5e-5", ',', 5E-5},
                      FloatCase{"1E+15", ',', 1E15}, FloatCase{"+3", ',', 3.0},
                      FloatCase{"  1,5  ", ',', 1.5}, FloatCase{",5", ',', 0.5},
                      FloatCase{"5,", ',', 5.0}, FloatCase{"0,1", ',', 0.1},
                      FloatCase{"1,7976931348623157E308", ',', std::numeric_limits<double>::max()},
                      FloatCase{"1,7E308", ',', 1.7E308},
                      // Underflow is silent: a denormal, or zero with its sign.
                      FloatCase{"4,9E-324", ',', std::numeric_limits<double>::denorm_min()},
                      FloatCase{"1E-400", ',', 0.0}, FloatCase{"-0,001E-400", ',', -0.0},
                      FloatCase{"0E999999", ',', 0.0},
                      FloatCase{"0,33333333333333333333333", ',', 1.0 / 3}));

struct BadFloatCase {
  const char* text;
  char separator;
};

class StrToFloatInvalidTest : public ::testing::TestWithParam<BadFloatCase> {};

TEST_P(StrToFloatInvalidTest, FailsWithTheTextInTheMessage) {
  const BadFloatCase& c = GetParam();
  const auto error = test::ThrownError<ConversionError>([&] { StrToFloat(c.text, c.separator); });
  // This must be an ASSERT, since the lines below dereference error, which holds nothing when the
  // conversion succeeded.
  ASSERT_TRUE(error) << "converted '" << c.text << "'";
  // The message quotes the input as it was given, so the row of three spaces expects all three
  // between the quotes.
  EXPECT_EQ(error->what(), "'" + std::string(c.text) + "' is not a valid floating point value");
  EXPECT_EQ(error->text(), c.text);
  EXPECT_EQ(error->kind(), ConversionError::Kind::Float);
}

// Only the separator passed in counts, so "1.5" fails with a comma. Spaces around a number are
// accepted elsewhere, but a tab is not. Hexadecimal, inf and nan, which strtod would take, are
// refused. Overflow is the same ConversionError as bad syntax: 1,8E308 lies just above the largest
// double, about 1,797E308. The last row's exponent does not even fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloatInvalidTest,
    ::testing::Values(BadFloatCase{"", ','}, BadFloatCase{"   ", ','}, BadFloatCase{"abc", ','},
                      BadFloatCase{"1.5", ','}, BadFloatCase{"1,5", '.'}, BadFloatCase{"0x10", ','},
                      BadFloatCase{"inf", ','}, BadFloatCase{"nan", ','},
                      BadFloatCase{"1 000", ','}, BadFloatCase{"1,000,5", ','},
                      BadFloatCase{"1E", ','}, BadFloatCase{"1E+", ','}, BadFloatCase{"E5", ','},
                      BadFloatCase{",", ','}, BadFloatCase{"-", ','}, BadFloatCase{"--1", ','},
                      BadFloatCase{"1e5,5", ','}, BadFloatCase{"1,5x", ','},
                      BadFloatCase{"\t1", ','}, BadFloatCase{"1,8E308", ','},
                      BadFloatCase{"-1E400", ','}, BadFloatCase{"1000000E99999999999", ','}));

struct IntCase {
  const char* text;
  std::int32_t value;
};

class StrToIntValidTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntValidTest, ConvertsDecimalText) {
  EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

// Leading spaces, a plus sign and leading zeros are accepted, the zeros without any octal meaning.
// The smallest value is written as a subtraction because 2147483648 does not fit in a 32-bit int
// literal before the minus is applied.
INSTANTIATE_TEST_SUITE_P(Table, StrToIntValidTest,
                         ::testing::Values(IntCase{"0", 0}, IntCase{"5", 5}, IntCase{"-7", -7},
                                           IntCase{"+7", 7}, IntCase{"  12", 12}, IntCase{"007", 7},
                                           IntCase{"2147483647", 2147483647},
                                           IntCase{"-2147483648", -2147483647 - 1}));

class StrToIntInvalidTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StrToIntInvalidTest, FailsWithTheTextInTheMessage) {
  const std::string text = GetParam();
  const auto error = test::ThrownError<ConversionError>([&] { StrToInt(text); });
  ASSERT_TRUE(error) << "converted '" << text << "'";
  EXPECT_EQ(error->what(), "'" + text + "' is not a valid integer value");
  EXPECT_EQ(error->kind(), ConversionError::Kind::Integer);
}

// The two limits are each exceeded by one, and the twenty-digit row is too long even for 64 bits.
// A trailing space is refused here, although StrToFloat accepts it.
INSTANTIATE_TEST_SUITE_P(Table, StrToIntInvalidTest,
                         ::testing::Values("", " ", "-", "2147483648", "-2147483649",
                                           "99999999999999999999", "1,0", "1.0", "12 ", "a", "0x1",
                                           "1e3", "--1"));

}  // namespace
}  // namespace torvik
