// The Windows side of file identity and of running programs, on real files
// and the system's own command interpreter.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/file_identity.h"
#include "platform/process.h"
#include "platform/test_system.h"

namespace huevox::platform {
namespace {

TEST(WindowsFileIdentity, TheFolderOfAFile) {
  struct Case {
    const char* file;
    const char* directory;
    const char* folder;
  } cases[] = {
      {"C:\\games\\doom2.wad", "D:\\elsewhere", "C:\\games"},
      {"doom2.wad", "C:\\games", "C:\\games"},
      {"doom2.wad", "C:\\games\\", "C:\\games"},
      {"sub\\doom2.wad", "C:\\games", "C:\\games\\sub"},
      {"sub/doom2.wad", "C:\\games", "C:\\games\\sub"},
      {"C:\\doom2.wad", "D:\\", "C:\\"},
      {"\\games\\doom2.wad", "C:\\elsewhere", "C:\\games"},  // the current drive's
      {"\\doom2.wad", "C:\\elsewhere", "C:\\"},
      {"\\games\\doom2.wad", "\\\\server\\share\\dir", "\\\\server\\share\\games"},
      {"\\\\server\\share\\doom2.wad", "C:\\", "\\\\server\\share"},
      {".\\doom2.wad", "C:\\games", "C:\\games\\."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderOfFile(c.file, c.directory), c.folder) << c.file << " in " << c.directory;
  }
}

TEST(WindowsFileIdentity, NamesOfOneFileAndFoldersInFolders) {
  const std::string root = for_tests::makeTemporaryFolder("huevox2-identity-");
  const std::string inner = root + "\\Sub\\Deeper";
  ASSERT_TRUE(::CreateDirectoryA((root + "\\Sub").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA(inner.c_str(), nullptr));
  std::ofstream(root + "\\DOOM2.WAD") << "iwad";
  std::ofstream(root + "\\other.wad") << "iwad";
  ::CreateDirectoryA((root + "-longer").c_str(), nullptr);

  EXPECT_TRUE(sameFile(root + "\\DOOM2.WAD", root + "\\doom2.wad"));
  EXPECT_TRUE(sameFile(root + "\\DOOM2.WAD", root + "\\Sub\\..\\DOOM2.WAD"));
  EXPECT_FALSE(sameFile(root + "\\DOOM2.WAD", root + "\\other.wad"));
  EXPECT_FALSE(sameFile(root + "\\DOOM2.WAD", root + "\\missing.wad"));

  EXPECT_TRUE(isWithinFolder(inner, root));
  EXPECT_TRUE(isWithinFolder(root, root));
  EXPECT_TRUE(isWithinFolder(inner, root + "\\sub"));  // in any letter case
  EXPECT_FALSE(isWithinFolder(root, inner));
  EXPECT_FALSE(isWithinFolder(root + "-longer", root));
  EXPECT_FALSE(isWithinFolder(root + "\\missing", root));

  char before[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, before);
  ASSERT_TRUE(::SetCurrentDirectoryA(inner.c_str()));
  std::string here;
  EXPECT_TRUE(currentDirectory(&here).ok());
  EXPECT_TRUE(sameFile(here, inner));
  ::SetCurrentDirectoryA(before);

  ::RemoveDirectoryA((root + "-longer").c_str());
  EXPECT_TRUE(removeTree(root));
  EXPECT_EQ(::GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES);
}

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
