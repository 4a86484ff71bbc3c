// The terminal's contract on every system, as far as a test process that
// never opened a terminal can see it: the size and the changes of no
// terminal, drawing that goes nowhere, giving back what was never taken, and
// a pause. A real terminal's behaviour is the end-to-end tests' matter
// (tests/e2e, through tmux); the Windows console's colours are in
// terminal_win_test.cc.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/terminal.h"

namespace huevox::platform {
namespace {

TEST(Terminal, WithNoneOpenTheSizeIsTheClassicOneAndNothingChanges) {
  const TerminalSize size = terminalSize();
  EXPECT_EQ(size.rows, 25);
  EXPECT_EQ(size.columns, 80);
  EXPECT_FALSE(takeTerminalChange());
}

TEST(Terminal, DrawingWithNoneOpenGoesNowhereAndGivingBackIsSafeTwice) {
  beginScreen(24);
  moveCursor(3, 4);
  drawText("drawn nowhere");
  newLine();
  carriageReturn();
  eraseScreen();
  setCursorLook(CursorLook::Block);
  flushTerminal();
  restoreTerminal();
  restoreTerminal();
  EXPECT_FALSE(takeTerminalChange());
}

TEST(Terminal, APauseLastsAtLeastItsTime) {
  const auto start = std::chrono::steady_clock::now();
  pauseMilliseconds(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  pauseMilliseconds(0);
}

}  // namespace
}  // namespace huevox::platform
