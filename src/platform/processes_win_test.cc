// The Windows side's own cases of running programs (processes_test.cc has the
// contract of every system): the system's command interpreter found along
// the search path, started, waited for, and its output in a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace huevox::platform {
namespace {

TEST(WindowsPrograms, FindsRunsAndWaitsForAProgram) {
  // Relative entries of the search path are never used.
  const std::vector<std::string> directories = searchDirectories();
  for (const std::string& directory : directories) {
    EXPECT_TRUE(directory.size() >= 2 && (directory[1] == ':' || directory[0] == '\\'))
        << directory;
  }
  char system[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
  const std::optional<std::string> found = findExecutable("cmd", {system});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(findExecutable("cmd", {"relative"}), std::nullopt);
  EXPECT_EQ(findExecutable("sub\\cmd", {system}), std::nullopt);

  std::string error;
  const std::optional<std::string> folder = makeScratchDirectory("huevox2-run-", error);
  ASSERT_TRUE(folder.has_value()) << error;
  ProgramRun run;
  run.program = *found;
  run.arguments = {"/c", "echo in here& exit 3"};
  run.environment = {"PATH=" + searchPathValue({})};
  run.workingDirectory = *folder;
  run.outputFile = *folder + "\\out.txt";
  const ProgramEnd end = runProgram(run);
  EXPECT_EQ(end.startError, "");
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitStatus, 3);
  std::ifstream out(run.outputFile);
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line.substr(0, 7), "in here");
  out.close();

  run.program = *folder + "\\missing.exe";
  EXPECT_NE(runProgram(run).startError, "");
  EXPECT_TRUE(removeTree(*folder));
}

}  // namespace
}  // namespace huevox::platform
