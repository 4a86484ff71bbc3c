// Tests of the coverage table's letters: which letter a coverage may take,
// for each letter on a row added after today's (the letters the number
// reader reads worked out from the reader itself), and today's rows.
#include "recolour/coverage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case_names.h"
#include "run_end_of.h"
#include "services/numbers.h"
#include "services/run_end.h"

namespace huevox {
namespace {

const char* faultName(LetterFault fault) {
  switch (fault) {
    case LetterFault::None:
      return "allowed";
    case LetterFault::NotCapital:
      return "not a capital";
    case LetterFault::InNumbers:
      return "in numbers";
    case LetterFault::OfAnotherForm:
      return "of another form";
    case LetterFault::Repeated:
      return "repeated";
  }
  return "?";
}

// Today's rows and one more, of coverage `value`, with `letter`.
std::array<CoverageRule, kCoverages.size() + 1> withRow(char letter,
                                                        Coverage value = Coverage::Suit) {
  std::array<CoverageRule, kCoverages.size() + 1> rows{};
  for (std::size_t i = 0; i < kCoverages.size(); ++i) rows[i] = kCoverages[i];
  rows.back() = kCoverages.back();
  rows.back().value = value;
  rows.back().letter = letter;
  return rows;
}

// What the number reader makes of `text`: the end of the run it raises (0
// for none) and the value.
std::pair<ErrorCode, double> readNumber(const std::string& text) {
  double value = 0.0;
  const ErrorCode code = testing::fatalCodeOf([&] { value = textToNumber(text); });
  return {code, value};
}

// Whether the number reader reads `letter` as part of a number: a prefix
// ("&H17", "&O17"), a hexadecimal digit ("&H1F") or an exponent ("1E5",
// "1D5"). Where the letter means nothing to it, the reading stops at the
// letter, as if the text ended there.
bool inNumberSyntax(char letter) {
  struct Place {
    const char* before;
    const char* after;
  };
  const Place places[] = {{"&", "17"}, {"&H1", ""}, {"1", "5"}};
  for (const Place& place : places) {
    const std::string before = place.before;
    if (readNumber(before + letter + place.after) != readNumber(before)) return true;
  }
  return false;
}

// What keeps `letter` from a row added after today's ones, by the table's
// letters, the number reader and the letters of the command line's other
// forms.
LetterFault expectedFault(char letter) {
  if (letter < 'A' || letter > 'Z') return LetterFault::NotCapital;
  if (coverageOfLetter(letter) != nullptr) return LetterFault::Repeated;
  if (kFormLetters.find(letter) != std::string_view::npos) return LetterFault::OfAnotherForm;
  if (inNumberSyntax(letter)) return LetterFault::InNumbers;
  return LetterFault::None;
}

TEST(CoverageLetters, TheNumberLettersAreThoseTheNumberReaderReads) {
  std::string read;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (inNumberSyntax(letter)) read += letter;
  }
  EXPECT_EQ(read, kNumberLetters);
}

TEST(CoverageLetters, SomeLetterIsLeftForANewCoverage) {
  int free = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (expectedFault(letter) == LetterFault::None) ++free;
  }
  EXPECT_GT(free, 0);
}

struct LetterCase {
  char letter;
};

void PrintTo(const LetterCase& c, std::ostream* os) {
  *os << testing::quotedInput(std::string(1, c.letter));
}

// Every capital, and what the command line never reads as a letter.
std::vector<LetterCase> candidateLetters() {
  std::vector<LetterCase> letters;
  for (char letter = 'A'; letter <= 'Z'; ++letter) letters.push_back({letter});
  for (char other : {'g', 'a', '1', '?', '&', ' ', '\0'}) letters.push_back({other});
  return letters;
}

class NewCoverageLetter : public ::testing::TestWithParam<LetterCase> {};

// Free where neither the table, the number reader nor another form has it.
TEST_P(NewCoverageLetter, IsAllowedOrRefusedForItsMeaning) {
  const auto rows = withRow(GetParam().letter);
  EXPECT_STREQ(faultName(coverageLetterFault(rows, rows.size() - 1)),
               faultName(expectedFault(GetParam().letter)));
}

INSTANTIATE_TEST_SUITE_P(Letters, NewCoverageLetter, ::testing::ValuesIn(candidateLetters()));

TEST(CoverageLetters, TodaysRowsAreAllowed) {
  for (std::size_t row = 0; row < kCoverages.size(); ++row) {
    SCOPED_TRACE(kCoverages[row].name);
    EXPECT_STREQ(faultName(coverageLetterFault(kCoverages, row)), "allowed");
  }
}

// The first row's A is allowed only as the first row and the coverage a run
// starts with; anywhere else a hexadecimal A would choose it.
TEST(CoverageLetters, AIsAllowedOnlyFirstAndAsTheStartingCoverage) {
  std::array<CoverageRule, 2> rows = {kCoverages[1], kCoverages[0]};
  EXPECT_STREQ(faultName(coverageLetterFault(rows, 1)), "in numbers");
  rows = {kCoverages[0], kCoverages[1]};
  rows[0].value = Coverage::Partial;
  EXPECT_STREQ(faultName(coverageLetterFault(rows, 0)), "in numbers");
}

}  // namespace
}  // namespace huevox
