// The POSIX side's own cases of which file a name leads to
// (file_identity_test.cc has the contract of every system): links, pipes
// and devices, a current directory that was removed, the folder of a file
// in POSIX names, and links that lead into or out of a folder.
#include "platform/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

TEST(PosixFileIdentity, LinksAndSpecialFilesAsOneFileOrNone) {
  ScopedTempDir dir;
  writeFile("a", std::string("same"));
  std::filesystem::create_hard_link("a", "hard");
  std::filesystem::create_symlink("a", "soft");
  std::filesystem::create_symlink("missing", "dangling");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a", "hard", true},
      {"a", "soft", true},
      {"hard", "soft", true},
      {"dangling", "dangling", false},
      {"fifo", "fifo", false},  // a pipe is no file
      {"/dev/null", "/dev/null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
    EXPECT_EQ(sameFile(c.b, c.a), c.same);
  }
}

TEST(PosixFileIdentity, CurrentDirectoryIsTheSystemsNameUntilItIsRemoved) {
  ScopedTempDir dir;
  std::string here;
  ASSERT_TRUE(currentDirectory(&here).ok());
  EXPECT_EQ(here, std::filesystem::current_path().string());

  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(dir.path() + "/gone");
  const FileStatus status = currentDirectory(&here);
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(status.kind, FileError::NotFound);
  EXPECT_EQ(fileErrorText(status), "No such file or directory");
}

TEST(PosixFileIdentity, FolderOfFileIsTheAbsoluteNameLessItsLastPart) {
  const struct {
    const char* file;
    const char* directory;
    const char* folder;
  } cases[] = {
      {"x.wad", "/home/u", "/home/u"},
      {"x.wad", "/", "/"},
      {"x.wad", "/home/u/", "/home/u"},
      {"a/x.wad", "/home/u", "/home/u/a"},
      {"a//x.wad", "/home/u", "/home/u/a"},
      {"./x.wad", "/home/u", "/home/u/."},
      {"../x.wad", "/home/u", "/home/u/.."},
      {"a/./x.wad", "/home/u", "/home/u/a/."},
      {"/x.wad", "/home/u", "/"},
      {"//x.wad", "/home/u", "/"},
      {"/a/b/x.wad", "/home/u", "/a/b"},
      {"/a//b//x.wad", "/home/u", "/a//b"},
      {"/a/b/", "/home/u", "/a/b"},
      {"/a/b//", "/home/u", "/a/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " in " + c.directory);
    EXPECT_EQ(folderOfFile(c.file, c.directory), c.folder);
  }
}

TEST(PosixFileIdentity, LinksLeadIntoAFolderOrOutOfIt) {
  ScopedTempDir dir;
  const std::string top = dir.path();
  std::filesystem::create_directories("root/inner/deeper");
  std::filesystem::create_directory("outside");
  std::filesystem::create_directory_symlink(top + "/root/inner", "outside/into");
  std::filesystem::create_directory_symlink(top + "/outside", "root/out");
  const struct {
    std::string folder;
    std::string root;
    bool within;
  } cases[] = {
      {"outside/into", "root", true},  // a link that leads inside
      {"outside/into/..", "root", true},
      {"root/out", "root", false},  // a link that leads out
      {"root", "/", true},
      {"/", "/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " in " + c.root);
    EXPECT_EQ(isWithinFolder(c.folder, c.root), c.within);
  }
}

}  // namespace
}  // namespace huevox::platform
