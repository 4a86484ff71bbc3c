#include "services/programs.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/processes.h"
#include "test_support.h"

namespace huevox {
namespace {

using huevox::testing::ScopedEnvironment;
using huevox::testing::ScopedTempDir;

TEST(ScratchFolders, AreMadeUnderAnyTemporaryDirectoryAndRemovedWithTheirContents) {
  ScopedTempDir dir;
  const std::string odd = dir.path() + "/it's a \"tmp\" $(dir);";
  std::filesystem::create_directory(odd);
  ScopedEnvironment tmpdir("TMPDIR", odd);
  std::string made;
  {
    ScratchFolder scratch;
    std::string error;
    ASSERT_TRUE(scratch.create("huevox2-map-", error)) << error;
    made = scratch.path();
    EXPECT_EQ(made.rfind(odd + "/huevox2-map-", 0), 0u) << made;
    std::filesystem::create_directories(scratch.file("home/.dsda-doom"));
    testing::writeFile(scratch.file("home/.dsda-doom/x.cfg"), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty(odd));
}

TEST(ScratchFolders, ARelativeTemporaryDirectoryIsNotTakenForOne) {
  ScopedEnvironment tmpdir("TMPDIR", "relative");
  ScratchFolder scratch;
  std::string error;
  ASSERT_TRUE(scratch.create("huevox2-map-", error)) << error;
  EXPECT_EQ(scratch.path().rfind("/tmp/huevox2-map-", 0), 0u) << scratch.path();
}

TEST(ScratchFolders, AFolderThatCannotBeMadeIsSaidInWords) {
  ScopedEnvironment tmpdir("TMPDIR", "/nonexistent/dir");
  ScratchFolder scratch;
  std::string error;
  EXPECT_FALSE(scratch.create("huevox2-map-", error));
  EXPECT_EQ(error, "cannot make a scratch folder in /nonexistent/dir: No such file or directory");
  EXPECT_EQ(scratch.path(), "");
}

TEST(ProgramRuns, OnlyTheAbsoluteEntriesOfPathAreSearchedOrPassedOn) {
  ScopedTempDir dir;
  std::filesystem::create_directory("bin");
  testing::writeFile("bin/tool", "#!/bin/sh\nexit 4\n");
  std::filesystem::permissions("bin/tool", std::filesystem::perms::owner_all);
  {
    ScopedEnvironment path("PATH", "bin::.:" + dir.path() + "/bin:/usr/bin");
    EXPECT_EQ(platform::searchPathValue(platform::searchDirectories()),
              dir.path() + "/bin:/usr/bin");
    EXPECT_EQ(findProgram("tool", {}), dir.path() + "/bin/tool");
  }
  {
    ScopedEnvironment path("PATH", "bin:.");
    EXPECT_EQ(platform::searchPathValue(platform::searchDirectories()), "/usr/bin:/bin");
    EXPECT_EQ(findProgram("tool", {}), std::nullopt);
    EXPECT_EQ(findProgram("tool", {dir.path() + "/bin"}), dir.path() + "/bin/tool");
  }
}

TEST(ProgramRuns, WhatBecameOfARunIsSaidInWords) {
  ScopedTempDir dir;
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    bool succeeds;
    std::string failure;
  };
  const Case cases[] = {
      {"/bin/true", {}, true, ""},
      {"/bin/sh", {"-c", "exit 7"}, false, "exited with status 7"},
      {"/bin/sh", {"-c", "kill -KILL $$"}, false, "was ended by signal 9 (Killed)"},
      {dir.path() + "/none", {}, false, "could not be started: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string failure;
    EXPECT_EQ(
        runProgramToSuccess({c.program, c.arguments, {}, dir.path(), dir.path() + "/log"}, failure),
        c.succeeds)
        << c.program;
    EXPECT_EQ(failure, c.failure);
  }
}

}  // namespace
}  // namespace huevox
