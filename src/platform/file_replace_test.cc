// The contract of replacing a file as a whole on every system: a new file
// takes the name, an existing one is replaced only when asked, and a
// failure leaves the name as it was and no temporary file behind. What only
// POSIX shows (the mode, a dangling link, a reader meanwhile) is in
// file_replace_posix_test.cc.
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_handles.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;
using Bytes = std::vector<unsigned char>;

FileStatus replace(const std::string& name, const Bytes& bytes, bool replaceExisting) {
  return replaceFile(name, bytes.data(), bytes.size(), replaceExisting);
}

std::vector<std::string> entries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(FileReplace, ANewFileTakesTheNameAndAnExistingOneIsReplacedOnlyWhenAsked) {
  ScopedTempDir dir;
  EXPECT_TRUE(replace("play.dat", Bytes{1, 2, 3}, false).ok());
  EXPECT_EQ(readFile("play.dat"), (Bytes{1, 2, 3}));
  EXPECT_EQ(replace("play.dat", Bytes{4, 5}, false).kind, FileError::Exists);
  EXPECT_EQ(readFile("play.dat"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(replace("play.dat", Bytes{4, 5}, true).ok());
  EXPECT_EQ(readFile("play.dat"), (Bytes{4, 5}));
  EXPECT_TRUE(replace("play.dat", Bytes{}, true).ok());
  EXPECT_EQ(readFile("play.dat"), Bytes{});
  EXPECT_EQ(entries(), std::vector<std::string>{"play.dat"}) << "no temporary file is left";
}

TEST(FileReplace, FailureLeavesTheNameAndNoTemporaryFile) {
  ScopedTempDir dir;
  for (const char separator : folderSeparators()) {
    const std::string name = std::string("nowhere") + separator + "play.dat";
    EXPECT_EQ(replace(name, Bytes{1}, true).kind, FileError::NotFound) << name;
  }
  std::filesystem::create_directory("play.dat");
  writeFile("play.dat/inside", Bytes{5});
  EXPECT_FALSE(replace("play.dat", Bytes{1}, true).ok()) << "a folder of the name is not replaced";
  EXPECT_FALSE(replace("play.dat", Bytes{1}, false).ok());
  EXPECT_TRUE(std::filesystem::is_directory("play.dat"));
  EXPECT_EQ(readFile("play.dat/inside"), Bytes{5});
  EXPECT_EQ(entries(), std::vector<std::string>{"play.dat"}) << "no temporary file is left";
}

}  // namespace
}  // namespace huevox::platform
