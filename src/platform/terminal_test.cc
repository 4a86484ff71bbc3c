// The terminal's contract on every system, as far as a test process that
// never opened a terminal can see it: the size and the changes of no
// terminal, drawing that goes nowhere, giving back what was never taken, a
// pause, and a redirected input read a byte at a time and looked at without
// taking it. A real terminal's behaviour is the end-to-end tests' matter
// (tests/e2e, through tmux); the Windows console's colours are in
// terminal_win_test.cc.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/terminal.h"
#include "platform/test_system.h"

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

TEST(Terminal, ARedirectedFileIsLookedAtWithoutTakingAndReadAByteAtATime) {
  const std::string folder = for_tests::makeTemporaryFolder("huevox2-input-");
  const std::string name = folder + "/answers";
  std::ofstream(name, std::ios::binary) << "y\nR";
  ASSERT_TRUE(for_tests::redirectStandardInput(name));
  std::string taken;
  std::string seen;
  for (int n = 0; n < 3; ++n) {
    const std::optional<char> next = peekStandardInput();
    ASSERT_TRUE(next) << "byte " << n;
    EXPECT_EQ(peekStandardInput(), next) << "the look took byte " << n;
    seen += *next;
    const KeyEvent key = readStandardInput();
    ASSERT_EQ(key.kind, KeyEvent::Key);
    taken += key.text;
  }
  EXPECT_EQ(peekStandardInput(), std::nullopt);
  EXPECT_EQ(readStandardInput().kind, KeyEvent::EndOfInput);
  EXPECT_TRUE(for_tests::redirectStandardInput(""));
  EXPECT_EQ(seen, "y\nR");
  EXPECT_EQ(taken, "y\nR");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace huevox::platform
