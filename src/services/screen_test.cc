// Tests of the screen model: wrap past the last column, scrolling of the
// window above the last row, the clear, and a change of the terminal's size.
#include "services/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "services/console.h"
#include "services/console_internal.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::CapturedConsole;
using testing::ConsoleSetup;
using testing::resizeFakeTerminal;

// A console drawing on an 80 by 25 screen model, output not redirected.
class ScreenModel : public ::testing::Test {
 protected:
  CapturedConsole console_{false, true};
  const ConsoleState& state() const { return consoleState(); }
};

// The same screen with text on its last row, outside the window (where
// text output never writes).
ConsoleSetup screenOnly() {
  ConsoleSetup setup;
  setup.outputRedirected = false;
  setup.withScreen = true;
  return setup;
}

void putOnLastRow(const std::string& text) {
  std::string& cells = console_internal::state().screen.back();
  cells.replace(0, text.size(), text);
}

TEST_F(ScreenModel, LongTextFromColumnOneIsWrittenAtOnceAndWraps) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  printInline(text);
  EXPECT_EQ(console_.screenRow(1), text.substr(0, 80));
  EXPECT_EQ(console_.screenRow(2), text.substr(80));
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 21);
}

TEST_F(ScreenModel, FullRowThenLineEndAdvancesOneRow) {
  // The cursor stands past column 80; the line end takes it to the next row
  // and no empty row is left behind.
  printLine(std::string(80, 'a'));
  printLine("next");
  EXPECT_EQ(console_.screenRow(1), std::string(80, 'a'));
  EXPECT_EQ(console_.screenRow(2), "next");
}

TEST(ScreenModelWithLastRow, ScrollingKeepsTheLastRowUntouched) {
  CapturedConsole console_(screenOnly());
  putOnLastRow(std::string(80, '#'));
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

TEST_F(ScreenModel, WrapOnTheBottomRowScrollsTheWindow) {
  for (int i = 1; i <= 23; ++i) printLine("line " + std::to_string(i));
  ASSERT_EQ(state().cursorRow, 24);
  printInline(std::string(100, 'z'));
  EXPECT_EQ(console_.screenRow(1), "line 2");
  EXPECT_EQ(console_.screenRow(23), std::string(80, 'z'));
  EXPECT_EQ(console_.screenRow(24), std::string(20, 'z'));
  EXPECT_EQ(console_.screenRow(25), "");
  EXPECT_EQ(state().cursorRow, 24);
}

TEST_F(ScreenModel, CursorOnTheLastRowCountsAsTheWindowBottom) {
  for (int i = 1; i <= 24; ++i) printLine("line " + std::to_string(i));
  screenMoveTo(25, 1);
  printLine("after");
  EXPECT_EQ(console_.screenRow(25), "");
  EXPECT_EQ(console_.screenRow(23), "after") << "drawn on row 24, then scrolled up";
  EXPECT_EQ(state().cursorRow, 24);
}

TEST(ScreenModelWithLastRow, ClearBlanksEveryRowAndHomesTheCursor) {
  CapturedConsole console_(screenOnly());
  putOnLastRow("status");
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

TEST_F(ScreenModel, AfterAResizeKeepsTheRowsThatFitAndWrapsAtTheNewWidth) {
  for (int i = 1; i <= 23; ++i) printLine("line " + std::to_string(i));
  printInline(std::string(70, 'x'));  // on row 24
  resizeFakeTerminal(10, 40);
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
  resizeFakeTerminal(25, 100);
  printInline(std::string(91, 'w'));  // 10 + 91 > 100: a line end; no row was dropped
  EXPECT_EQ(console_.screenRow(1), "line 19");
  EXPECT_EQ(console_.screenRow(9), std::string(10, 'y'));
  EXPECT_EQ(console_.screenRow(10), std::string(91, 'w'));
  EXPECT_EQ(console_.screenRow(25), "");
}

}  // namespace
}  // namespace huevox
