// The Windows file layer's own cases (files_test.cc has the contract of
// every system): a device name, the kind of a refused write, the texts of
// the system's own codes, and which file a name leads to through drives,
// shares and backslashes in the folder of a file, and names in any letter
// case.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform/test_system.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

// A device name opens nothing in either mode: the handle stays invalid, so there is nothing to
// close.
TEST(WindowsFileHandles, ADeviceNameIsNoRegularFile) {
  ScopedTempDir dir;
  for (const bool forWriting : {false, true}) {
    const OpenResult opened = openExisting("NUL", forWriting);
    EXPECT_EQ(opened.status.kind, FileError::NoDevice) << "for writing " << forWriting;
    EXPECT_FALSE(opened.handle.valid());
  }
}

TEST(WindowsFileHandles, AWriteThroughAReadOnlyHandleIsAccessDenied) {
  ScopedTempDir dir;
  writeFile("data", std::string("0123456789"));
  // Opening with false asks for reading alone. The file itself was just written, so the refusal
  // below comes from the handle's access and not from the file.
  const OpenResult reading = openExisting("data", false);
  ASSERT_TRUE(reading.status.ok());
  const TransferResult refused = for_tests::writeAtOffset(reading.handle, "x", 1, 0);
  EXPECT_EQ(refused.status.kind, FileError::AccessDenied);
  closeHandle(reading.handle);
}

// A file that another handle holds without sharing its deletion cannot be
// replaced: the refusal says it is held, not that access is denied.
TEST(WindowsFileHandles, AReplaceOfAFileHeldOpenIsLocked) {
  ScopedTempDir dir;
  writeFile("held.png", std::string("old"));
  // Both values lack FILE_SHARE_DELETE: 0 shares nothing, while the second lets others read and
  // write. Either way Windows refuses to put another file in its place, and both must come back as
  // Locked.
  for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    const HANDLE held = ::CreateFileW(L"held.png", GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Three bytes with no terminating zero, so sizeof is 3, the length of the new content.
    const unsigned char bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(replaceFile("held.png", bytes, sizeof bytes, true).kind, FileError::Locked)
        << "sharing " << sharing;
    ::CloseHandle(held);
  }
  // Read after the loop has closed its handles, as the one opened with sharing 0 would refuse this
  // open too. The old text shows that neither refused replace touched the content.
  std::ifstream in("held.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

TEST(WindowsFileHandles, ErrorsWithASystemCodeReadAsTheSystemDescribesThem) {
  // For NotFound the system's code adds nothing: the text is the same with code 0.
  EXPECT_EQ(fileErrorText({FileError::NotFound, ERROR_FILE_NOT_FOUND}),
            fileErrorText({FileError::NotFound, 0}));
  // The wording depends on the system's language, so only its end is checked. Windows' messages
  // usually end in a full stop and a line break, which must be gone. The text must not be empty
  // before back() is called.
  const std::string text = fileErrorText({FileError::AccessDenied, ERROR_ACCESS_DENIED});
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '.');
}

// Folders are compared as exact text, so separators count: "sub/doom2.wad" in C:\games gives
// C:\games\sub. A name that starts with one backslash takes just the drive or share from the
// directory. Of the results only a drive's root ends in a backslash, and a "." in the name stays.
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
  // CreateDirectoryA makes one level at a time, so Sub has to exist before Deeper.
  ASSERT_TRUE(::CreateDirectoryA((root + "\\Sub").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA(inner.c_str(), nullptr));
  // Both files hold the same four bytes, so equal content cannot pass for the same file. Each
  // temporary stream closes at the end of its statement, which leaves no handle open for
  // removeTree.
  std::ofstream(root + "\\DOOM2.WAD") << "iwad";
  std::ofstream(root + "\\other.wad") << "iwad";
  ::CreateDirectoryA((root + "-longer").c_str(), nullptr);

  EXPECT_TRUE(sameFile(root + "\\DOOM2.WAD", root + "\\doom2.wad"));
  EXPECT_TRUE(sameFile(root + "\\DOOM2.WAD", root + "\\Sub\\..\\DOOM2.WAD"));
  EXPECT_FALSE(sameFile(root + "\\DOOM2.WAD", root + "\\other.wad"));

  EXPECT_TRUE(isWithinFolder(inner, root));
  EXPECT_TRUE(isWithinFolder(inner, root + "\\sub"));  // in any letter case
  // A folder counts as within itself.
  EXPECT_TRUE(isWithinFolder(root + "\\SUB", root + "\\sub"));
  // The name begins with all of root's text but is its sibling, so comparing bare prefixes would
  // not do.
  EXPECT_FALSE(isWithinFolder(root + "-longer", root));

  char before[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, before);
  // The current directory belongs to the whole process. It is set back before removeTree, because
  // Windows does not remove a folder that is a process's current directory.
  ASSERT_TRUE(::SetCurrentDirectoryA(inner.c_str()));
  std::string here;
  EXPECT_TRUE(currentDirectory(&here).ok());
  // Compared as files, since the system may spell the same folder differently.
  EXPECT_TRUE(sameFile(here, inner));
  ::SetCurrentDirectoryA(before);

  ::RemoveDirectoryA((root + "-longer").c_str());
  EXPECT_TRUE(removeTree(root));
  EXPECT_EQ(::GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace huevox::platform
