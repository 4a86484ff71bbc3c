// Measured runs of small system programs: how each ended, where its
// standard streams lead, and its peak memory and processor time.
#include "platform/measured_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace huevox::platform {
namespace {

TEST(MeasuredRun, TellsHowTheProgramEnded) {
  const struct {
    const char* what;
    std::vector<std::string> command;
    bool exited;
    int exitStatus;
    int signal;
  } cases[] = {
      {"success", {"/bin/sh", "-c", "exit 0"}, true, 0, 0},
      {"a failure", {"/bin/sh", "-c", "exit 3"}, true, 3, 0},
      {"a signal", {"/bin/sh", "-c", "kill -9 $$"}, false, 0, 9},
      {"no such program", {"/nonexistent/program"}, true, 127, 0},
      {"a name is not looked up", {"sh", "-c", "exit 0"}, true, 127, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeasuredRun run = runMeasured(c.command);
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.exited, c.exited);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.signal, c.signal);
  }
}

TEST(MeasuredRun, StandardInputAndOutputAreTheNullDevice) {
  const MeasuredRun run =
      runMeasured({"/bin/sh", "-c", "test -c /dev/stdin && test -c /dev/stdout && ! read line"});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(MeasuredRun, PeakMemoryAndTimeAreTheChilds) {
  // A shell that holds 32 MiB in a variable.
  const MeasuredRun big =
      runMeasured({"/bin/sh", "-c", "x=$(head -c 33554432 /dev/zero | tr '\\0' a)"});
  ASSERT_TRUE(big.exited);
  ASSERT_EQ(big.exitStatus, 0);
  EXPECT_GE(big.peakMemoryKiB, 32 * 1024);
  EXPECT_GT(big.processorSeconds, 0.0);
  EXPECT_EQ(runMeasured({}).failure, "Invalid argument") << "no program to run";
}

}  // namespace
}  // namespace huevox::platform
