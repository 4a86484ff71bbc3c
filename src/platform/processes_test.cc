// The contract of running other programs, on every system: what
// findExecutable takes, a program that cannot start, absolute names, and
// scratch folders made and removed. Starting real programs of each system
// (and its own texts and rights) is in processes_posix_test.cc and
// processes_win_test.cc.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/processes.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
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

}  // namespace
}  // namespace huevox::platform
