// The terminal's contract on every system, as far as a test process that
// never opened a terminal can see it: the size and the changes of no
// terminal, drawing that goes nowhere, giving back what was never taken, a
// bounded wait for input, a pause, and a redirected file looked at without
// taking a byte and read a byte at a time; and, in a copy of the test
// program started with its standard input from the null device and its
// output and error in a file, standard streams that are no console, the
// bytes written to them as they stand (and coloured text without its
// sequences), a redirected input's end, and the keys of no terminal. A real
// terminal's behaviour is the end-to-end tests' matter (tests/e2e, through
// tmux); what each system decides by itself (the terminal's kind, a stop)
// and the Windows console's colours are in terminal_posix_test.cc and
// terminal_win_test.cc.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform/terminal.h"
#include "platform/test_system.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::readText;
using huevox::testing::ScopedTempDir;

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
  ScopedTempDir dir;
  const std::string name = dir.path() + "/answers";
  huevox::testing::writeFile(name, std::string("y\nR"));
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

// The copy of this test program that a test starts runs only that test,
// with this variable set; the test then plays the copy's part.
constexpr const char* kCopyVariable = "HUEVOX2_TERMINAL_TEST_COPY";

bool inCopy() {
  const char* copy = std::getenv(kCopyVariable);
  return copy != nullptr && *copy != '\0';
}

// Runs the current test again in a copy of this program, its standard input
// the null device and its output and error the file "out.txt" of a scratch
// folder; what the copy wrote, once it ended with status 0.
std::string outputOfCopy() {
  ProgramRun run;
  run.program = huevox::testing::thisTestProgram();
  ScopedTempDir dir;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  run.arguments = {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  run.environment = {std::string(kCopyVariable) + "=1"};
  // What a program needs of its environment to start at all, where the
  // system has it.
  for (const char* name : {"PATH", "SystemRoot", "TEMP", "TMP"}) {
    if (const char* value = std::getenv(name))
      run.environment.push_back(std::string(name) + "=" + value);
  }
  run.workingDirectory = dir.path();
  run.outputFile = dir.path() + "/out.txt";
  const ProgramEnd end = runProgram(run);
  const std::string output = readText("out.txt");
  EXPECT_EQ(end.startError, "");
  EXPECT_TRUE(end.exited && end.exitStatus == 0) << "the copy failed:\n" << output;
  return output;
}

TEST(Terminal, RedirectedStreamsAreNoConsoleAndGetTheBytesButNoColourSequences) {
  if (inCopy()) {
    EXPECT_FALSE(isTerminal(StandardStream::Input));
    EXPECT_FALSE(isTerminal(StandardStream::Output));
    EXPECT_FALSE(isTerminal(StandardStream::Error));
    std::fflush(stdout);
    EXPECT_TRUE(writeStandardOutput("<plain a\nb\r\nc\x1b[0m>"));
    EXPECT_TRUE(writeStandardOutput(""));
    std::fputs("<held by the C library>", stdout);
    writeColourSequences("\x1b[38;2;255;0;0m<red>\x1b[48;2;0;0;255m<on blue>\x1b[0m");
    std::fflush(stdout);
    writeProgressLine("<counting 1>");
    writeProgressLine("<counting 2>");
    clearProgressLine();
    return;
  }
  const std::string output = outputOfCopy();
  EXPECT_NE(output.find("<plain a\nb\r\nc\x1b[0m>"), std::string::npos) << output;
  EXPECT_NE(output.find("<held by the C library><red><on blue>"), std::string::npos)
      << "a redirected output takes coloured text without its sequences, after what stdout "
         "held:\n"
      << output;
  EXPECT_NE(output.find("\r<counting 1>\r<counting 2>"), std::string::npos) << output;
}

TEST(Terminal, WithoutATerminalKeysEndAndARedirectedInputEndsAtItsEnd) {
  if (inCopy()) {
    installSignalHandlers();
    installSignalHandlers();
    EXPECT_FALSE(peekStandardInput().has_value());
    EXPECT_EQ(readStandardInput().kind, KeyEvent::EndOfInput);
    EXPECT_EQ(readStandardInput().kind, KeyEvent::EndOfInput);
    leaveStandardInput();
    leaveStandardInput();
    // No terminal was opened: no key comes, and there is none to wait for.
    discardTypedKeys();
    EXPECT_EQ(readTerminalKey().kind, KeyEvent::EndOfInput);
    EXPECT_TRUE(waitForKeyPress());
    EXPECT_FALSE(beginPictureScreen());
    drawSequences("<a picture>");
    ringBell();
    flushTerminal();
    // Opening is asked once: a second time gives the same answer.
    const bool opened = openTerminal();
    EXPECT_EQ(openTerminal(), opened);
    restoreTerminal();
    std::fputs("<the copy's end>", stdout);
    return;
  }
  const std::string output = outputOfCopy();
  EXPECT_NE(output.find("<the copy's end>"), std::string::npos)
      << "the signal handlers kept the copy from its normal end:\n"
      << output;
  EXPECT_EQ(output.find("<a picture>"), std::string::npos) << "drawn with no terminal open";
  EXPECT_EQ(output.find('\a'), std::string::npos) << "a bell with no terminal open";
}

}  // namespace
}  // namespace huevox::platform
