// Tests of the console's operations: the fit rule on the screen and on the
// redirected output, the redirected output's line ends and column, where
// the beep goes, and the command tail. The screen model's own rules are in screen_test.cc.
#include "services/console.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::CapturedConsole;

// A console drawing on an 80 by 25 screen model, output not redirected.
class ScreenConsole : public ::testing::Test {
 protected:
  CapturedConsole console_{false, true};
  const ConsoleState& state() const { return consoleState(); }
};

// The beep is the bell character on the standard output wherever that goes;
// on a terminal, the terminal's bell.
struct BeepCase {
  const char* name;
  bool inputRedirected;
  bool outputRedirected;
  bool withScreen;
  bool teletype;
  const char* output;  // what the standard output gets
  const char* rung;    // what the terminal gets
};

void PrintTo(const BeepCase& c, std::ostream* os) {
  *os << c.name;
}

class Beep : public ::testing::TestWithParam<BeepCase> {};

TEST_P(Beep, GoesWhereTheOutputGoes) {
  const BeepCase& c = GetParam();
  std::string output;
  std::string terminal;
  testing::ConsoleSetup setup;
  setup.inputRedirected = c.inputRedirected;
  setup.outputRedirected = c.outputRedirected;
  setup.withScreen = c.withScreen;
  setup.teletype = c.teletype;
  setup.output = &output;
  setup.echo = &terminal;
  testing::startFakeConsole(setup);
  beep();
  testing::startFakeConsole({});
  EXPECT_EQ(output, c.output);
  EXPECT_EQ(terminal, c.rung);
}

INSTANTIATE_TEST_SUITE_P(
    Console, Beep,
    ::testing::Values(
        BeepCase{"both_redirected", true, true, false, false, "\a", ""},
        BeepCase{"output_redirected_from_a_screen", false, true, true, false, "\a", ""},
        BeepCase{"output_redirected_from_a_teletype", false, true, false, true, "\a", ""},
        BeepCase{"on_a_screen", false, false, true, false, "", "\a"},
        BeepCase{"on_a_screen_input_redirected", true, false, true, false, "", "\a"},
        BeepCase{"on_a_teletype", false, false, false, true, "", "\a"}));

TEST_F(ScreenConsole, InlineTextThatDoesNotFitStartsANewLine) {
  printInline(std::string(77, 'a'));
  ASSERT_EQ(state().cursorColumn, 78);
  printInline("ABCDE");
  EXPECT_EQ(console_.screenRow(1), std::string(77, 'a'));
  EXPECT_EQ(console_.screenRow(2), "ABCDE");
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 6);
}

TEST_F(ScreenConsole, InlineTextThatJustFitsStaysOnTheLine) {
  printInline(std::string(75, 'a'));
  printInline("ABCDE");  // columns 76 to 80
  EXPECT_EQ(console_.screenRow(1), std::string(75, 'a') + "ABCDE");
  EXPECT_EQ(state().cursorRow, 1);
  EXPECT_EQ(state().cursorColumn, 81);
}

TEST_F(ScreenConsole, LongTextAfterColumnOneStartsANewLineFirst) {
  printInline("x");
  printInline(std::string(100, 'y'));
  EXPECT_EQ(console_.screenRow(1), "x");
  EXPECT_EQ(console_.screenRow(2), std::string(80, 'y'));
  EXPECT_EQ(console_.screenRow(3), std::string(20, 'y'));
}

TEST_F(ScreenConsole, EmptyLineIsOnlyALineEnd) {
  printLine("one");
  printLine("");
  printLine("three");
  EXPECT_EQ(console_.screenRow(1), "one");
  EXPECT_EQ(console_.screenRow(2), "");
  EXPECT_EQ(console_.screenRow(3), "three");
  EXPECT_EQ(state().cursorRow, 4);
  EXPECT_EQ(state().cursorColumn, 1);
}

TEST_F(ScreenConsole, DotsAfterWorkingFillTheRowThenWrapToColumnOne) {
  printInline("WORKING...");
  for (int i = 0; i < 71; ++i) printInline(".");
  EXPECT_EQ(console_.screenRow(1), "WORKING..." + std::string(70, '.'));
  EXPECT_EQ(console_.screenRow(2), ".");
  EXPECT_EQ(state().cursorColumn, 2);
}

TEST_F(ScreenConsole, RepeatedDotsFollowTheFitRuleEachTime) {
  printInline("WORKING...");
  printInlineRepeated(".", 71);
  EXPECT_EQ(console_.screenRow(1), "WORKING..." + std::string(70, '.'));
  EXPECT_EQ(console_.screenRow(2), ".");
  EXPECT_EQ(state().cursorColumn, 2);
}

// Redirected output: bytes as written, CR LF line ends, no wrapping.
class RedirectedConsole : public ::testing::Test {
 protected:
  CapturedConsole console_{true, true};
  const ConsoleState& state() const { return consoleState(); }
};

TEST_F(RedirectedConsole, LineIsItsBytesThenCarriageReturnLineFeed) {
  printLine("Done!");
  EXPECT_EQ(console_.output(), "Done!\r\n");
  EXPECT_EQ(console_.screenRow(1), "") << "nothing on the screen";
  EXPECT_EQ(state().cursorRow, 1);
}

TEST_F(RedirectedConsole, OutputColumnCountsBytesSinceTheLineEnd) {
  EXPECT_EQ(state().outputColumn, 1);
  printInline("abc");
  EXPECT_EQ(state().outputColumn, 4);
  printInline("de");
  EXPECT_EQ(state().outputColumn, 6);
  printLine("");
  EXPECT_EQ(state().outputColumn, 1);
  EXPECT_EQ(console_.output(), "abcde\r\n");
}

TEST_F(RedirectedConsole, FitRuleBreaksByTheOutputColumn) {
  printInline(std::string(77, 'a'));
  printInline("ABCDE");
  EXPECT_EQ(console_.output(), std::string(77, 'a') + "\r\nABCDE");
  EXPECT_EQ(state().outputColumn, 6);
}

TEST_F(RedirectedConsole, RepeatedDotsGiveTheBytesOfSinglePrints) {
  printInline("WORKING...");
  printInlineRepeated(".", 150);
  printInlineRepeated(".", 0);
  printLine("Done!");
  // The fit rule breaks each time the column stands one past the width.
  EXPECT_EQ(console_.output(),
            "WORKING..." + std::string(70, '.') + "\r\n" + std::string(80, '.') + "\r\nDone!\r\n");
  EXPECT_EQ(state().outputColumn, 1);
}

TEST_F(RedirectedConsole, LongTextIsNotWrapped) {
  printLine(std::string(100, 'x'));
  EXPECT_EQ(console_.output(), std::string(100, 'x') + "\r\n");
}

TEST_F(RedirectedConsole, TextOf256BytesStartsANewLineUnlessAtColumnOne) {
  printInline(std::string(256, 'a'));
  printInline("b");  // the column stands far past the width
  printInline(std::string(256, 'c'));
  EXPECT_EQ(console_.output(), std::string(256, 'a') + "\r\nb\r\n" + std::string(256, 'c'));
}

TEST(Console, ClearWritesNothingToARedirectedOutput) {
  CapturedConsole console(true, false);
  printInline("x");
  clearScreen();
  EXPECT_EQ(console.output(), "x");
  EXPECT_EQ(consoleState().outputColumn, 2) << "the redirected column is the output's own";
}

struct TailCase {
  std::string arguments;
  std::string tail;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << testing::quotedInput(c.arguments);
}

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, IsNormalised) {
  CapturedConsole console(true, false, 25, 80, GetParam().arguments);
  EXPECT_EQ(commandTail(), GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandTail,
    ::testing::Values(TailCase{"", ""}, TailCase{"     ", ""}, TailCase{"   r  ", "R  "},
                      TailCase{"c s 10 20", "C S 10 20"}, TailCase{"\t\t", "\t\t"},
                      TailCase{"  \tp", "\tP"}, TailCase{"z{}~\x80\xff", "Z{}~\x80\xff"},
                      TailCase{"ab\rcd", "AB"}, TailCase{std::string("ab\0cd", 5), "AB"}));

TEST(CommandTail, KeepsAtMost126Characters) {
  const std::string arguments = std::string(120, 'a') + std::string(20, 'b');
  CapturedConsole console(true, false, 25, 80, arguments);
  EXPECT_EQ(commandTail(), std::string(120, 'A') + std::string(6, 'B'));
}

TEST(CommandTail, LeadingBlanksCountTowardsTheCap) {
  const std::string arguments = std::string(100, ' ') + std::string(40, 'c');
  CapturedConsole console(true, false, 25, 80, arguments);
  EXPECT_EQ(commandTail(), std::string(26, 'C'));
}

}  // namespace
}  // namespace huevox
