// The terminal's contract on every system, as far as a test process that
// never opened a terminal can see it: the size and the changes of no
// terminal, drawing that goes nowhere, giving back what was never taken, a
// bounded wait for input, and a pause. A real terminal's behaviour is the end-to-end tests' matter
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

// A bounded wait for the terminal's input ends by its time at the latest;
// where no terminal is open, the key read has its answer at once (the end
// of the input), so the wait does not wait.
TEST(Terminal, AWaitForInputEndsByItsTime) {
  const auto start = std::chrono::steady_clock::now();
  const bool ready = terminalInputWithin(30);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(5));
  if (!ready) {
    EXPECT_GE(waited, std::chrono::milliseconds(30));
  }
}

}  // namespace
}  // namespace huevox::platform
