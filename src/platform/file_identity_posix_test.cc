// Which file a name leads to: one file under several names, the folder of a
// file as it is written, and folders inside folders as they resolve.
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

TEST(FileIdentity, SameFileIsOneFileUnderAnyOfItsNames) {
  ScopedTempDir dir;
  writeFile("a", std::string("same"));
  writeFile("b", std::string("same"));
  std::filesystem::create_directory("folder");
  std::filesystem::create_hard_link("a", "hard");
  std::filesystem::create_symlink("a", "soft");
  std::filesystem::create_symlink("missing", "dangling");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a", "a", true},
      {"a", "./a", true},
      {"a", "folder/../a", true},
      {"a", "hard", true},
      {"a", "soft", true},
      {"folder", "folder/.", true},
      {"a", "b", false},  // the same bytes, two files
      {"a", "missing", false},
      {"missing", "missing", false},
      {"dangling", "dangling", false},
      {"fifo", "fifo", false},  // a pipe is no file
      {"/dev/null", "/dev/null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
    EXPECT_EQ(sameFile(c.b, c.a), c.same);
  }
  EXPECT_TRUE(sameFile("a", dir.path() + "/a")) << "relative and absolute";
}

TEST(FileIdentity, CurrentDirectoryIsTheFolderWeAreInUntilItIsRemoved) {
  ScopedTempDir dir;
  std::string here;
  ASSERT_TRUE(currentDirectory(&here).ok());
  EXPECT_EQ(here, std::filesystem::current_path().string());
  EXPECT_TRUE(sameFile(here, dir.path()));

  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(dir.path() + "/gone");
  const FileStatus status = currentDirectory(&here);
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(status.kind, FileError::NotFound);
  EXPECT_EQ(fileErrorText(status), "No such file or directory");
}

TEST(FileIdentity, FolderOfFileIsTheAbsoluteNameLessItsLastPart) {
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

TEST(FileIdentity, FolderIsWithinItselfAndTheFoldersAboveItAsTheyResolve) {
  ScopedTempDir dir;
  const std::string top = dir.path();
  std::filesystem::create_directories("root/inner/deeper");
  std::filesystem::create_directory("rootlike");  // a longer name, beside it
  std::filesystem::create_directory("outside");
  std::filesystem::create_directory_symlink(top + "/root/inner", "outside/into");
  std::filesystem::create_directory_symlink(top + "/outside", "root/out");
  const struct {
    std::string folder;
    std::string root;
    bool within;
  } cases[] = {
      {"root", "root", true},
      {top + "/root", "root", true},
      {"root/inner", "root", true},
      {"root/inner/deeper", "root", true},
      {"root/inner/..", "root", true},
      {"root", "root/inner", false},
      {"rootlike", "root", false},
      {"outside", "root", false},
      {"outside/into", "root", true},  // a link that leads inside
      {"root/out", "root", false},     // a link that leads out
      {"root", "/", true},
      {"/", "/", true},
      {"missing", "root", false},
      {"root", "missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " in " + c.root);
    EXPECT_EQ(isWithinFolder(c.folder, c.root), c.within);
  }
}

}  // namespace
}  // namespace huevox::platform
