// Tests of the coverage table's letters: which letter a coverage may take,
// as a table of letters for a row added after today's, and today's rows.
#include "recolour/coverage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "case_names.h"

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

struct LetterCase {
  char letter;
  LetterFault fault;
};

void PrintTo(const LetterCase& c, std::ostream* os) {
  *os << testing::quotedInput(std::string(1, c.letter)) << " " << faultName(c.fault);
}

class NewCoverageLetter : public ::testing::TestWithParam<LetterCase> {};

TEST_P(NewCoverageLetter, IsAllowedOrRefusedForItsMeaning) {
  const auto rows = withRow(GetParam().letter);
  EXPECT_STREQ(faultName(coverageLetterFault(rows, rows.size() - 1)), faultName(GetParam().fault));
}

INSTANTIATE_TEST_SUITE_P(
    Letters, NewCoverageLetter,
    ::testing::Values(
        // Free letters.
        LetterCase{'G', LetterFault::None}, LetterCase{'I', LetterFault::None},
        LetterCase{'L', LetterFault::None}, LetterCase{'X', LetterFault::None},
        LetterCase{'Z', LetterFault::None},
        // "&H" digits, the prefixes and the exponents: C A 10 &HFFFF, &O17, 1E5, 1D5.
        LetterCase{'B', LetterFault::InNumbers}, LetterCase{'D', LetterFault::InNumbers},
        LetterCase{'E', LetterFault::InNumbers}, LetterCase{'F', LetterFault::InNumbers},
        LetterCase{'H', LetterFault::InNumbers}, LetterCase{'O', LetterFault::InNumbers},
        // The reset and the camouflage form.
        LetterCase{'R', LetterFault::OfAnotherForm}, LetterCase{'C', LetterFault::OfAnotherForm},
        // Today's letters, and what the command line never reads as a letter.
        LetterCase{'A', LetterFault::Repeated}, LetterCase{'P', LetterFault::Repeated},
        LetterCase{'S', LetterFault::Repeated}, LetterCase{'g', LetterFault::NotCapital},
        LetterCase{'1', LetterFault::NotCapital}, LetterCase{'?', LetterFault::NotCapital},
        LetterCase{'&', LetterFault::NotCapital}, LetterCase{' ', LetterFault::NotCapital}));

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
