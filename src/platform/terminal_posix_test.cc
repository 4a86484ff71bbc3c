// What POSIX decides of the terminal by itself (terminal_test.cc has the
// contract of every system): whether the terminal addresses its cursor and
// shows 24-bit colour, by what the environment says of it, and a stop from
// outside, which stops the process until it is continued (and tells of no
// change where no terminal was open).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "platform/terminal.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedEnvironment;

TEST(PosixTerminal, TheTerminalsTypeSaysWhetherItAddressesItsCursor) {
  struct Case {
    std::optional<std::string> type;
    bool addresses;
  };
  const Case cases[] = {
      {"xterm-256color", true}, {"linux", true},     {"screen", true}, {"vt100", true},
      {std::nullopt, false},    {"", false},         {"dumb", false},  {"dumb-emacs-ansi", false},
      {"unknown", false},       {"glasstty", false}, {"tty33", false}, {"printer", false},
  };
  for (const Case& c : cases) {
    ScopedEnvironment type("TERM", c.type);
    EXPECT_EQ(terminalAddressesCursor(), c.addresses) << c.type.value_or("(no TERM)");
  }
}

TEST(PosixTerminal, ColorTermSaysWhetherTheTerminalShowsFullColour) {
  struct Case {
    std::optional<std::string> colours;
    bool full;
  };
  const Case cases[] = {{"truecolor", true}, {"24bit", true}, {std::nullopt, false},
                        {"", false},         {"256", false},  {"TRUECOLOR", false}};
  for (const Case& c : cases) {
    ScopedEnvironment colours("COLORTERM", c.colours);
    EXPECT_EQ(terminalShowsFullColour(), c.full) << c.colours.value_or("(no COLORTERM)");
  }
}

TEST(PosixTerminal, AStopStopsTheProcessUntilItIsContinued) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A process group of its own, whose parent is in another: one that a
    // stop does stop.
    ::setpgid(0, 0);
    installSignalHandlers();
    stopProcess();
    ::_exit(takeTerminalChange() ? 1 : 5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status)) << "the process was not stopped";
  ::kill(child, SIGCONT);
  if (WIFSTOPPED(status)) {
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5)
      << "continued, the process did not go on as it was, with no terminal changed";
}

}  // namespace
}  // namespace huevox::platform
