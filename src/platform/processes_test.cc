// The contract of running other programs, on every system: what
// findExecutable takes, a program that cannot start, absolute names,
// scratch folders made and removed, the held signals where none came, and a
// measured run of this test program. Starting real programs of each system
// (and its own texts and rights) is in processes_posix_test.cc and
// processes_win_test.cc.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform/test_system.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
using huevox::testing::thisTestProgram;
using huevox::testing::writeFile;

TEST(Programs, FindExecutableTakesOnlyABareNameAndAbsoluteDirectories) {
  ScopedTempDir dir;
  std::filesystem::create_directory("bin");
  for (const char separator : folderSeparators()) {
    const std::string name = std::string("bin") + separator + "tool";
    EXPECT_EQ(findExecutable(name, {dir.path()}), std::nullopt) << name;
  }
  EXPECT_EQ(findExecutable("", {dir.path()}), std::nullopt);
  EXPECT_EQ(findExecutable("tool", {"bin", "./bin", ""}), std::nullopt);
  EXPECT_EQ(findExecutable("tool", {dir.path() + "/missing"}), std::nullopt);
  EXPECT_EQ(findExecutable("bin", {dir.path()}), std::nullopt) << "a folder is no program";
}

TEST(Programs, AProgramThatCannotStartSaysWhyAndNeverEnds) {
  ScopedTempDir dir;
  ProgramRun run;
  run.program = dir.path() + "/missing";
  run.workingDirectory = dir.path();
  run.outputFile = dir.path() + "/out.txt";
  const ProgramEnd end = runProgram(run);
  EXPECT_NE(end.startError, "");
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, 0);
}

TEST(Programs, AbsolutePathLeadsToTheFileOrSaysWhyNot) {
  ScopedTempDir dir;
  writeFile("file", std::string("x"));
  std::string error;
  const std::optional<std::string> path = absolutePath("file", error);
  ASSERT_TRUE(path.has_value()) << error;
  EXPECT_TRUE(std::filesystem::path(*path).is_absolute()) << *path;
  EXPECT_TRUE(sameFile(*path, "file"));
  EXPECT_EQ(absolutePath("missing", error), std::nullopt);
  EXPECT_NE(error, "");
}

TEST(Programs, AScratchFolderIsNewAndRemoveTreeTakesEverythingUnderIt) {
  std::string error;
  const std::optional<std::string> first = makeScratchDirectory("huevox2-contract-", error);
  ASSERT_TRUE(first.has_value()) << error;
  const std::optional<std::string> second = makeScratchDirectory("huevox2-contract-", error);
  ASSERT_TRUE(second.has_value()) << error;
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(std::filesystem::path(*first).is_absolute()) << *first;
  EXPECT_TRUE(std::filesystem::is_empty(*first));
  std::filesystem::create_directories(*first + "/deep/er");
  writeFile(*first + "/deep/er/file", std::string("x"));
  writeFile(*first + "/top", std::string("y"));
  EXPECT_TRUE(removeTree(*first));
  EXPECT_FALSE(std::filesystem::exists(*first));
  EXPECT_FALSE(removeTree(*first)) << "nothing left to remove";
  EXPECT_TRUE(std::filesystem::exists(*second)) << "only the one asked for";
  EXPECT_TRUE(removeTree(*second));
}

// Held, no signal came: nothing is told, and ending by the held signal
// returns. In a copy of this process where the system makes one, as the
// holding lasts for the rest of the process's life.
TEST(Programs, WithTheEndingSignalsHeldAndNoneComeNothingEnds) {
  const auto body = [] {
    holdEndingSignals();
    const bool came = heldSignalCame();
    endByHeldSignal();
    return came ? 1 : 7;
  };
  int code = for_tests::exitCodeInChild(body);
  if (code == -1) code = body();
  EXPECT_EQ(code, 7);
}

TEST(MeasuredRun, AProgramsStatusIsItsOwnAndOneThatCannotStartIs127) {
  const MeasuredRun listed =
      runMeasured({thisTestProgram(), "--gtest_list_tests", "--gtest_filter=MeasuredRun.*"});
  EXPECT_EQ(listed.failure, "");
  EXPECT_TRUE(listed.exited);
  EXPECT_EQ(listed.exitStatus, 0);
  EXPECT_GE(listed.processorSeconds, 0.0);
  ScopedTempDir dir;
  const MeasuredRun missing = runMeasured({dir.path() + "/missing"});
  EXPECT_TRUE(missing.exited);
  EXPECT_EQ(missing.exitStatus, 127);
}

}  // namespace
}  // namespace huevox::platform
