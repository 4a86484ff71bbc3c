// The contract of which file a name leads to, on every system: one file
// under several names, the current directory, and folders inside folders
// as they resolve. The forms of names each system has of its own (links and
// devices, drives and letter case) are in file_identity_posix_test.cc and
// file_identity_win_test.cc.
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"a", "a", true},
      {"a", "./a", true},
      {"a", "folder/../a", true},
      {"a", dir.path() + "/a", true},  // relative and absolute
      {"folder", "folder/.", true},
      {"a", "b", false},  // the same bytes, two files
      {"a", "folder", false},
      {"a", "missing", false},
      {"missing", "missing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
    EXPECT_EQ(sameFile(c.b, c.a), c.same);
    // The identities say the same, where both names have one.
    const auto a = identityOf(c.a);
    const auto b = identityOf(c.b);
    EXPECT_EQ(a.has_value() && b.has_value() && *a == *b, c.same);
    EXPECT_EQ(a.has_value(), c.a != "missing");
  }
}

TEST(FileIdentity, CurrentDirectoryIsTheFolderWeAreIn) {
  ScopedTempDir dir;
  std::string here;
  ASSERT_TRUE(currentDirectory(&here).ok());
  EXPECT_TRUE(sameFile(here, dir.path()));
  std::filesystem::create_directory("inner");
  std::filesystem::current_path("inner");
  ASSERT_TRUE(currentDirectory(&here).ok());
  std::filesystem::current_path(dir.path());
  EXPECT_TRUE(sameFile(here, "inner"));
  EXPECT_EQ(folderOfFile("x.wad", here), here) << "an absolute name of its own";
}

TEST(FileIdentity, FolderIsWithinItselfAndTheFoldersAboveItAsTheyResolve) {
  ScopedTempDir dir;
  const std::string top = dir.path();
  std::filesystem::create_directories("root/inner/deeper");
  std::filesystem::create_directory("rootlike");  // a longer name, beside it
  std::filesystem::create_directory("outside");
  const struct {
    std::string folder;
    std::string root;
    bool within;
  } cases[] = {
      {"root", "root", true},
      {top + "/root", "root", true},
      {"root", top + "/root", true},
      {"root/inner", "root", true},
      {"root/inner/deeper", "root", true},
      {"root/inner/..", "root", true},
      {"root", "root/inner", false},
      {"rootlike", "root", false},
      {"outside", "root", false},
      {"root", top, true},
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
