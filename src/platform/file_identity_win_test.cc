// The Windows side's own cases of which file a name leads to
// (file_identity_test.cc has the contract of every system): drives, shares
// and backslashes in the folder of a file, and names in any letter case.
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

TEST(WindowsFileIdentity, NamesInAnyLetterCaseAreOneFile) {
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

  EXPECT_TRUE(isWithinFolder(inner, root));
  EXPECT_TRUE(isWithinFolder(inner, root + "\\sub"));  // in any letter case
  EXPECT_TRUE(isWithinFolder(root + "\\SUB", root + "\\sub"));
  EXPECT_FALSE(isWithinFolder(root + "-longer", root));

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

}  // namespace
}  // namespace huevox::platform
