// Tests of the command-line parameters: the settings each tail leaves, the
// help screen and the failures that reach the fatal report.
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "case_names.h"
#include "recolour/coverage.h"
#include "run_settings_cases.h"
#include "services/console.h"
#include "services/numbers.h"
#include "services/run_end.h"
#include "test_support.h"

namespace huevox {

// Beside RunSettings so that GoogleTest finds it; file-local so that other
// tests may print settings their own way.
static void PrintTo(const RunSettings& s, std::ostream* os) {
  *os << "{reset " << s.reset << ", coverage " << static_cast<int>(s.coverage) << ", color "
      << s.color << ", camouflage " << s.camouflage << ", colors " << s.primaryColor << " / "
      << s.secondaryColor << "}";
}

namespace {

bool sameSettings(const RunSettings& a, const RunSettings& b) {
  return a.reset == b.reset && a.coverage == b.coverage && a.color == b.color &&
         a.camouflage == b.camouflage && a.primaryColor == b.primaryColor &&
         a.secondaryColor == b.secondaryColor;
}

RunSettings resetForm() {
  RunSettings s;
  s.reset = true;
  return s;
}

RunSettings camouflage(Coverage coverage, float primary, float secondary) {
  return testing::camouflageSettings(coverage, primary, secondary);
}

RunSettings colour(std::int16_t color, Coverage coverage) {
  return testing::colourSettings(color, coverage);
}

struct TailCase {
  std::string tail;
  RunSettings result;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << testing::quotedInput(c.tail);
}

class CommandLineFromStart : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandLineFromStart, LeavesSettings) {
  RunSettings settings;
  parseCommandLine(GetParam().tail, settings);
  EXPECT_PRED2(sameSettings, settings, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Reset, CommandLineFromStart,
                         ::testing::Values(TailCase{"r", resetForm()}, TailCase{"R", resetForm()},
                                           TailCase{"Reset 12", resetForm()},
                                           TailCase{"R 12", resetForm()},
                                           // Trailing blanks arrive with the tail.
                                           TailCase{"R   ", resetForm()}));

INSTANTIATE_TEST_SUITE_P(
    Camouflage, CommandLineFromStart,
    ::testing::Values(TailCase{"c", camouflage(Coverage::All, 3, 0)},
                      TailCase{"C A 10 20", camouflage(Coverage::All, 10, 20)},
                      TailCase{"c p 12 200", camouflage(Coverage::Partial, 12, 200)},
                      TailCase{"C 10 20", camouflage(Coverage::All, 3, 0)},
                      TailCase{"C 10 20 30", camouflage(Coverage::All, 20, 30)},
                      TailCase{"C A 2.5 7", camouflage(Coverage::All, 2.5f, 7)},
                      TailCase{"C S 1 2 3", camouflage(Coverage::Suit, 1, 23)},
                      TailCase{"C  A 10 20", camouflage(Coverage::All, 0, 1020)},
                      TailCase{"C A  10 20", camouflage(Coverage::All, 0, 1020)},
                      TailCase{"C SPARE", camouflage(Coverage::Suit, 3, 0)},
                      TailCase{"C PA", camouflage(Coverage::Partial, 3, 0)},
                      TailCase{"CAMO 1 2", camouflage(Coverage::All, 3, 0)},
                      TailCase{"C X 10 20", camouflage(Coverage::All, 10, 20)},
                      // Trailing blanks go before the blanks are counted.
                      TailCase{"C A 10   ", camouflage(Coverage::All, 3, 0)},
                      TailCase{"C A 10 &HFFFF", camouflage(Coverage::All, 10, -1)},
                      TailCase{"C A 0.3 -1E-50", camouflage(Coverage::All, 0.3f, 0)}));

INSTANTIATE_TEST_SUITE_P(Colour, CommandLineFromStart,
                         ::testing::Values(TailCase{"12", colour(12, Coverage::Suit)},
                                           TailCase{"12 a", colour(12, Coverage::All)},
                                           TailCase{"12   P", colour(12, Coverage::Partial)},
                                           TailCase{"12 ALL", colour(12, Coverage::Suit)},
                                           TailCase{"1 2 A", colour(12, Coverage::Suit)},
                                           TailCase{"A", colour(0, Coverage::Suit)},
                                           TailCase{"&HFF P", colour(255, Coverage::Partial)},
                                           TailCase{"12.5", colour(12, Coverage::Suit)},
                                           TailCase{"13.5", colour(14, Coverage::Suit)},
                                           TailCase{"300", colour(300, Coverage::Suit)},
                                           TailCase{"-5", colour(-5, Coverage::Suit)},
                                           TailCase{"12 A B", colour(12, Coverage::Suit)},
                                           TailCase{"12 P   ", colour(12, Coverage::Partial)},
                                           // A tab is an ordinary character, not a separator.
                                           TailCase{"12\tA", colour(12, Coverage::Suit)},
                                           TailCase{"-32768 A", colour(-32768, Coverage::All)}));

// The letters that the coverage table refuses are those that the number
// syntax reads and those that begin another form, no more and no fewer: a
// letter is one of the number's when a number reads on through it.
TEST(CommandLine, TheLettersACoverageMayNotTakeAreThoseOfNumbersAndForms) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    SCOPED_TRACE(std::string(1, letter));
    bool readInNumbers = false;
    for (const std::string before : {"&", "&H1", "&O1", "&1", "1", "1E1", ".5"}) {
      const std::string text = before + letter + "1";
      readInNumbers = readInNumbers || textToNumber(text) != textToNumber(before);
    }
    EXPECT_EQ(readInNumbers, kNumberLetters.find(letter) != std::string_view::npos);

    RunSettings settings;
    parseCommandLine(std::string(1, letter) + " 10 20", settings);
    const bool colourForm = !settings.reset && !settings.camouflage;
    EXPECT_EQ(!colourForm, kFormLetters.find(letter) != std::string_view::npos);
  }
}

// Each form writes only its own fields; the rest keep what they held.
TEST(CommandLine, WritesOnlyTheFieldsOfItsForm) {
  RunSettings before;
  before.coverage = Coverage::Partial;
  before.color = 99;
  before.camouflage = true;
  before.primaryColor = 7;
  before.secondaryColor = 8;

  const struct {
    std::string tail;
    RunSettings after;
  } cases[] = {
      {"R",
       [&] {
         RunSettings s = before;
         s.reset = true;
         s.coverage = Coverage::All;
         return s;
       }()},
      {"C",
       [&] {
         RunSettings s = before;  // no letter: coverage not written
         s.primaryColor = 3;
         s.secondaryColor = 0;
         return s;
       }()},
      {"12 A",
       [&] {
         RunSettings s = before;
         s.camouflage = false;
         s.color = 12;
         s.coverage = Coverage::All;
         return s;
       }()},
  };
  for (const auto& c : cases) {
    RunSettings settings = before;
    parseCommandLine(c.tail, settings);
    EXPECT_PRED2(sameSettings, settings, c.after) << c.tail;
  }
}

TEST(CommandLine, FailuresOfTheNumberRulesEndTheRun) {
  const struct {
    std::string tail;
    ErrorCode code;
  } cases[] = {
      {"40000", errors::kOverflow},          {"1E400", errors::kOverflow},
      {"32767.5", errors::kOverflow},        {"C A 1E39 2", errors::kOverflow},
      {"C A 1 1E39", errors::kOverflow},     {"1.5%", errors::kTypeMismatch},
      {"C A 1.5% 2", errors::kTypeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    RunSettings settings;
    const RunEnded end = testing::expectRunEnd([&] { parseCommandLine(c.tail, settings); });
    EXPECT_EQ(end.status, ExitStatus::Fatal);
    EXPECT_EQ(end.code, c.code);
  }
}

TEST(CommandLine, HelpPrintsTheSummaryAndEndsTheRun) {
  const std::string expected =
      "\r\n"
      "Command line parameters\r\n"
      "\r\n"
      "R                    = Reset to original colors\r\n"
      "C [A|P|S] [nnn nnn]  = Camouflage\r\n"
      "                       [A]ll, [P]artial, or [S]uit coverage\r\n"
      "                       nnn nnn primary and secondary colors\r\n"
      "nnn [A|P|S]          = set [A]ll, [P]artial, or [S]uit to color nnn\r\n"
      "\r\n";
  for (const std::string tail : {"?", "?anything", "? R 12"}) {
    std::string output;
    testing::ConsoleSetup setup;
    setup.outputRedirected = true;
    setup.output = &output;
    testing::startFakeConsole(setup);
    SCOPED_TRACE(tail);
    RunSettings settings;
    const RunEnded end = testing::expectRunEnd([&] { parseCommandLine(tail, settings); });
    EXPECT_EQ(end.status, ExitStatus::Success);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(output, expected);
    EXPECT_PRED2(sameSettings, settings, RunSettings{}) << tail;
  }
  // Later tests must not write into this test's string.
  testing::startFakeConsole({});
}

}  // namespace
}  // namespace huevox
