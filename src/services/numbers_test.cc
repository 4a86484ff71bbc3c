// Tests of the number rules: what each text reads as, the roundings and
// their failures.
#include "services/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "case_names.h"
#include "services/run_end.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::fatalCodeOf;

// `label` names a case whose text is too long to be its name.
struct TextCase {
  std::string text;
  double value;
  const char* label = nullptr;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << (c.label ? c.label : testing::quotedInput(c.text));
}

class TextToNumberValue : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToNumberValue, ReadsAs) {
  const TextCase& c = GetParam();
  double value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(fatalCodeOf([&] { value = textToNumber(c.text); }), 0);
  // Exact comparison: every expected value is the one correctly rounded double.
  EXPECT_EQ(value, c.value);
  EXPECT_FALSE(std::signbit(value) && value == 0.0) << "negative zero";
}

// 2^60 and the next double above it; 2^60 + 128 is the midpoint.
constexpr double kTwoTo60 = 1152921504606846976.0;
constexpr double kAboveTwoTo60 = 1152921504606847232.0;

INSTANTIATE_TEST_SUITE_P(NoNumber, TextToNumberValue,
                         ::testing::Values(TextCase{"", 0}, TextCase{"   ", 0}, TextCase{"abc", 0},
                                           TextCase{"-", 0}, TextCase{"E5", 0}, TextCase{".", 0},
                                           TextCase{"-0", 0}, TextCase{"-0.000", 0}));

INSTANTIATE_TEST_SUITE_P(
    Decimal, TextToNumberValue,
    ::testing::Values(TextCase{"12abc", 12}, TextCase{" 1 2 3 ", 123}, TextCase{"1,000", 1},
                      TextCase{"1.2.3", 1.2}, TextCase{"-3.7e1x", -37}, TextCase{"1E", 1},
                      TextCase{"255", 255}, TextCase{"+7", 7}, TextCase{".5", 0.5},
                      TextCase{"0.1", 0.1}, TextCase{"- 5", -5}, TextCase{"1 . 5", 1.5},
                      TextCase{"\t\n 7", 7}, TextCase{"1\r2\t3\n4", 1234}, TextCase{"1d2", 100},
                      TextCase{"1D-2", 0.01}, TextCase{"1e+2", 100}, TextCase{"2 E 1", 20},
                      TextCase{"1E-", 1}, TextCase{"1E5.5", 100000}, TextCase{"00012.50", 12.5},
                      TextCase{"0.000125", 0.000125}));

INSTANTIATE_TEST_SUITE_P(Rounding, TextToNumberValue,
                         ::testing::Values(
                             // Exact ties between two doubles go to the even one.
                             TextCase{"9007199254740993", 9007199254740992.0},
                             TextCase{"9007199254740995", 9007199254740996.0},
                             // Only 18 digits count: the 19th digit would lift these past the
                             // midpoint above 2^60, but it only counts for the magnitude.
                             TextCase{"1152921504606847105", kTwoTo60},
                             TextCase{"000001152921504606847105", kTwoTo60},
                             TextCase{"0.00001152921504606847105E23", kTwoTo60},
                             TextCase{"115292150460684711", 115292150460684711.0},
                             TextCase{"1152921504606847110", kAboveTwoTo60},
                             TextCase{"123456789012345678901", 123456789012345678000.0}));

INSTANTIATE_TEST_SUITE_P(
    Range, TextToNumberValue,
    ::testing::Values(TextCase{"1E308", 1e308}, TextCase{"1.7976931348623157E308", DBL_MAX},
                      TextCase{"1E-400", 0}, TextCase{"-1E-400", 0}, TextCase{"1E-99999999999", 0},
                      TextCase{"1E-310", 1e-310}, TextCase{"0.00001E-304", 1e-309},
                      TextCase{"12345.6E304", 1.23456e308},
                      TextCase{"4.9406564584124654E-324", 4.9406564584124654e-324},
                      TextCase{"2E-324", 0}, TextCase{"-2.5E-320", -2.5e-320},
                      TextCase{"1" + std::string(254, '0'), 1e254, "one_and_254_zeros"},
                      // The 256th character is not looked at.
                      TextCase{"1" + std::string(255, '0'), 1e254, "one_and_255_zeros"},
                      TextCase{"1" + std::string(253, ' ') + "234", 12,
                               "digits_past_255_characters"},
                      TextCase{std::string(300, ' ') + "7", 7, "300_blanks_then_a_digit"}));

INSTANTIATE_TEST_SUITE_P(
    Prefixed, TextToNumberValue,
    ::testing::Values(TextCase{"&HFF", 255}, TextCase{"&hff", 255}, TextCase{"&HFFFF", -1},
                      TextCase{"&HFFFF&", 65535}, TextCase{"&O17", 15}, TextCase{"&o17", 15},
                      TextCase{"&17", 15}, TextCase{"&18", 1}, TextCase{"&H", 0},
                      TextCase{"& HF", 0}, TextCase{"&H7FFF", 32767}, TextCase{"&H8000", -32768},
                      TextCase{"&H10000", 65536}, TextCase{"&HFFFFFFFF", -1},
                      TextCase{"&H7FFFFFFF", 2147483647}, TextCase{"&H1 0", 1},
                      TextCase{"&H-1", -1}, TextCase{"&-17", -15}, TextCase{" \n&HFF", 255},
                      // A carriage return is no leading blank, and "&" is no digit.
                      TextCase{"\r&HFF", 0},
                      // The digit that would carry past 32 bits ends the number.
                      TextCase{"&H123456789", 0x12345678}, TextCase{"&HFFFFFFFFF", -1},
                      TextCase{"&HFFFF%", -1}, TextCase{"&HFF#", 255},
                      // A sign before no digit, or before 0, gives no negative zero.
                      TextCase{"&-", 0}, TextCase{"&H-0", 0}, TextCase{"&-.52", 0}));

INSTANTIATE_TEST_SUITE_P(TypeMarks, TextToNumberValue,
                         ::testing::Values(TextCase{"12%", 12}, TextCase{"12 %", 12},
                                           TextCase{"-32768%", -32768}, TextCase{"32767%", 32767},
                                           TextCase{"12&", 12}, TextCase{"2147483647&", 2147483647},
                                           TextCase{"-2147483648&", -2147483648.0},
                                           TextCase{"2.5!", 2.5}, TextCase{"2.5#", 2.5}));

struct FailCase {
  std::string text;
  ErrorCode code;
  const char* label = nullptr;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << (c.label ? c.label : testing::quotedInput(c.text));
}

class TextToNumberFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(TextToNumberFailure, EndsTheRun) {
  const FailCase& c = GetParam();
  EXPECT_EQ(fatalCodeOf([&] { textToNumber(c.text); }), c.code);
}

INSTANTIATE_TEST_SUITE_P(Overflow, TextToNumberFailure,
                         ::testing::Values(FailCase{"1E309", errors::kOverflow},
                                           FailCase{"1E400", errors::kOverflow},
                                           FailCase{"-1E400", errors::kOverflow},
                                           FailCase{"1.7976931348623159E308", errors::kOverflow},
                                           FailCase{"1E99999999999", errors::kOverflow},
                                           FailCase{"123456E304", errors::kOverflow},
                                           // Digits past the 18th still count for the magnitude.
                                           FailCase{std::string(200, '9') + "E200",
                                                    errors::kOverflow, "200_nines_E200"}));

INSTANTIATE_TEST_SUITE_P(TypeMismatch, TextToNumberFailure,
                         ::testing::Values(FailCase{"1.5%", errors::kTypeMismatch},
                                           FailCase{"40000%", errors::kTypeMismatch},
                                           FailCase{"32768%", errors::kTypeMismatch},
                                           FailCase{"12.%", errors::kTypeMismatch},
                                           FailCase{"1E2&", errors::kTypeMismatch},
                                           FailCase{"1E2%", errors::kTypeMismatch},
                                           FailCase{"1E%", errors::kTypeMismatch},
                                           FailCase{"2147483648&", errors::kTypeMismatch},
                                           FailCase{"&H10000%", errors::kTypeMismatch}));

struct RoundCase {
  double value;
  std::int32_t rounded;  // 0 with `fails`
  bool fails;
};

TEST(RoundToInt16, RoundsToNearestTieToEvenWithinRange) {
  const RoundCase cases[] = {
      {255.0, 255, false},
      {2.5, 2, false},
      {3.5, 4, false},
      {-2.5, -2, false},
      {-0.5, 0, false},
      {0.5000001, 1, false},
      {32767.49, 32767, false},
      {-32768.5, -32768, false},
      {32767.5, 0, true},
      {-32768.51, 0, true},
      {40000.0, 0, true},
      {std::numeric_limits<double>::infinity(), 0, true},
      {std::numeric_limits<double>::quiet_NaN(), 0, true},
  };
  for (const RoundCase& c : cases) {
    std::int16_t rounded = 0;
    const ErrorCode code = fatalCodeOf([&] { rounded = roundToInt16(c.value); });
    EXPECT_EQ(code, c.fails ? errors::kOverflow : 0) << c.value;
    if (!c.fails) {
      EXPECT_EQ(rounded, c.rounded) << c.value;
    }
  }
}

TEST(FloorToWhole, RoundsDown) {
  EXPECT_EQ(floorToWhole(-0.5), -1.0);
  EXPECT_EQ(floorToWhole(255.9), 255.0);
  EXPECT_EQ(floorToWhole(-3.0), -3.0);
  EXPECT_EQ(roundToInt16(floorToWhole(textToNumber("-0.5"))), -1);
}

TEST(ToSingle, RoundsToNearestSingle) {
  // Just above the largest single, but nearer to it than to infinity.
  const double nearlyMax = 0x1.fffffefffffffp127;
  const struct {
    double value;
    float single;
  } cases[] = {
      {2.5, 2.5f},        {0.1, 0.1f},          {-255.0, -255.0f},
      {FLT_MAX, FLT_MAX}, {nearlyMax, FLT_MAX}, {-nearlyMax, -FLT_MAX},
      {1e-40, 1e-40f},    {1e-46, 0.0f},
  };
  for (const auto& c : cases) {
    float single = -1.0f;
    EXPECT_EQ(fatalCodeOf([&] { single = toSingle(c.value); }), 0) << c.value;
    EXPECT_EQ(single, c.single) << c.value;
  }
}

TEST(ToSingle, FailsBeyondTheLargestSingle) {
  for (double value :
       {0x1.ffffffp127, -0x1.ffffffp127, 1e39, DBL_MAX, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(fatalCodeOf([&] { toSingle(value); }), errors::kOverflow) << value;
  }
  EXPECT_EQ(fatalCodeOf([] { toSingle(textToNumber("1E39")); }), errors::kOverflow);
}

TEST(CharFromCode, GivesOneByteForZeroTo255) {
  EXPECT_EQ(charFromCode(0), std::string(1, '\0'));
  EXPECT_EQ(charFromCode(65), "A");
  EXPECT_EQ(charFromCode(255), "\xFF");
  for (int code : {-1, 256, -32768, 32767}) {
    EXPECT_EQ(fatalCodeOf([&] { charFromCode(static_cast<std::int16_t>(code)); }),
              errors::kIllegalFunctionCall)
        << code;
  }
}

}  // namespace
}  // namespace huevox
