// Tests of the console: the fit rule, wrap and scroll on the screen model,
// the redirected output's line ends and column, the screen clear and the
// command tail.
#include "services/console.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "services/screen.h"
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

// The same screen with text on its last row, outside the window.
ConsoleSetup withLastRow(const std::string& text) {
  ConsoleSetup setup;
  setup.outputRedirected = false;
  setup.withScreen = true;
  setup.screenRows.resize(25);
  setup.screenRows[24] = text;
  return setup;
}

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

TEST_F(ScreenConsole, LongTextFromColumnOneIsWrittenAtOnceAndWraps) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  printInline(text);
  EXPECT_EQ(console_.screenRow(1), text.substr(0, 80));
  EXPECT_EQ(console_.screenRow(2), text.substr(80));
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 21);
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

TEST_F(ScreenConsole, FullRowThenLineEndAdvancesOneRow) {
  // The cursor stands past column 80; the line end takes it to the next row
  // and no empty row is left behind.
  printLine(std::string(80, 'a'));
  printLine("next");
  EXPECT_EQ(console_.screenRow(1), std::string(80, 'a'));
  EXPECT_EQ(console_.screenRow(2), "next");
}

TEST_F(ScreenConsole, DotsAfterWorkingFillTheRowThenWrapToColumnOne) {
  printInline("WORKING...");
  for (int i = 0; i < 71; ++i) printInline(".");
  EXPECT_EQ(console_.screenRow(1), "WORKING..." + std::string(70, '.'));
  EXPECT_EQ(console_.screenRow(2), ".");
  EXPECT_EQ(state().cursorColumn, 2);
}

TEST(ScreenConsoleWithLastRow, ScrollingKeepsTheLastRowUntouched) {
  CapturedConsole console_(withLastRow(std::string(80, '#')));
  const ConsoleState& state = consoleState();
  ASSERT_EQ(state.windowBottom, 24);
  for (int i = 1; i <= 30; ++i) printLine("line " + std::to_string(i));
  // 30 line ends from row 1: the window scrolled 7 times.
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(console_.screenRow(row), "line " + std::to_string(row + 7)) << "row " << row;
  }
  EXPECT_EQ(console_.screenRow(24), "");
  EXPECT_EQ(console_.screenRow(25), std::string(80, '#'));
  EXPECT_EQ(state.cursorRow, 24);
  EXPECT_EQ(state.cursorColumn, 1);
}

TEST_F(ScreenConsole, WrapOnTheBottomRowScrollsTheWindow) {
  for (int i = 1; i <= 23; ++i) printLine("line " + std::to_string(i));
  ASSERT_EQ(state().cursorRow, 24);
  printInline(std::string(100, 'z'));
  EXPECT_EQ(console_.screenRow(1), "line 2");
  EXPECT_EQ(console_.screenRow(23), std::string(80, 'z'));
  EXPECT_EQ(console_.screenRow(24), std::string(20, 'z'));
  EXPECT_EQ(console_.screenRow(25), "");
  EXPECT_EQ(state().cursorRow, 24);
}

TEST_F(ScreenConsole, CursorOnTheLastRowCountsAsTheWindowBottom) {
  for (int i = 1; i <= 24; ++i) printLine("line " + std::to_string(i));
  screenMoveTo(25, 1);
  printLine("after");
  EXPECT_EQ(console_.screenRow(25), "");
  EXPECT_EQ(console_.screenRow(23), "after") << "drawn on row 24, then scrolled up";
  EXPECT_EQ(state().cursorRow, 24);
}

TEST(ScreenConsoleWithLastRow, ClearBlanksEveryRowAndHomesTheCursor) {
  CapturedConsole console_(withLastRow("status"));
  const ConsoleState& state = consoleState();
  for (int i = 1; i <= 30; ++i) printLine(std::string(60, 'q'));
  printInline("tail");
  clearScreen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(console_.screenRow(row), "") << "row " << row;
  EXPECT_EQ(state.cursorRow, 1);
  EXPECT_EQ(state.cursorColumn, 1);
  EXPECT_EQ(console_.output(), "");
  printLine("first");
  EXPECT_EQ(console_.screenRow(1), "first");
}

TEST_F(ScreenConsole, AfterAResizeKeepsTheRowsThatFitAndWrapsAtTheNewWidth) {
  for (int i = 1; i <= 23; ++i) printLine("line " + std::to_string(i));
  printInline(std::string(70, 'x'));  // on row 24
  resizeTestTerminal(10, 40);
  printInline("abcdefghij");  // the cursor stands past the new width: a line end first
  EXPECT_EQ(state().screenWidth, 40);
  EXPECT_EQ(state().windowBottom, 9);
  // Rows 16 to 24 fit, cut at 40 columns; the line end scrolled once.
  EXPECT_EQ(console_.screenRow(1), "line 17");
  EXPECT_EQ(console_.screenRow(8), std::string(40, 'x'));
  EXPECT_EQ(console_.screenRow(9), "abcdefghij");
  printInline(std::string(35, 'z'));  // 10 + 35 > 40: a line end first
  printInline(std::string(10, 'y'));  // 35 + 10 > 40: again
  EXPECT_EQ(console_.screenRow(7), "abcdefghij");
  EXPECT_EQ(console_.screenRow(8), std::string(35, 'z'));
  EXPECT_EQ(console_.screenRow(9), std::string(10, 'y'));
  resizeTestTerminal(25, 100);
  printInline(std::string(91, 'w'));  // 10 + 91 > 100: a line end; no row was dropped
  EXPECT_EQ(console_.screenRow(1), "line 19");
  EXPECT_EQ(console_.screenRow(9), std::string(10, 'y'));
  EXPECT_EQ(console_.screenRow(10), std::string(91, 'w'));
  EXPECT_EQ(console_.screenRow(25), "");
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
