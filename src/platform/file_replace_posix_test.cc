// The POSIX side's own cases of replacing a file as a whole
// (file_replace_test.cc has the contract of every system): the new file's
// mode, a dangling link of the name, and a reader that reads meanwhile.
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using Bytes = std::vector<unsigned char>;

FileStatus replace(const std::string& name, const Bytes& bytes, bool replaceExisting) {
  return replaceFile(name, bytes.data(), bytes.size(), replaceExisting);
}

int entries(const std::string& folder = ".") {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(PosixFileReplace, NewFileTakesTheNameWithThePlainMode) {
  ScopedTempDir dir;
  const mode_t mask = ::umask(022);
  EXPECT_TRUE(replace("play.dat", Bytes{1, 2, 3}, false).ok());
  ::umask(mask);
  EXPECT_EQ(readFile("play.dat"), (Bytes{1, 2, 3}));
  struct stat st;
  ASSERT_EQ(::stat("play.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(entries(), 1) << "no temporary file is left";
}

TEST(PosixFileReplace, ADanglingLinkOfTheNameIsAnExistingEntry) {
  ScopedTempDir dir;
  std::filesystem::create_symlink("nowhere", "dangling");
  EXPECT_EQ(replace("dangling", Bytes{1, 2}, false).kind, FileError::Exists);
  EXPECT_FALSE(std::filesystem::exists("nowhere")) << "nothing was written where it leads";
  EXPECT_EQ(entries(), 1);
}

TEST(PosixFileReplace, AReaderSeesTheOldFileOrTheWholeNewOne) {
  ScopedTempDir dir;
  const Bytes a(1 << 20, 'a');
  const Bytes b(1 << 19, 'b');
  ASSERT_TRUE(replace("play.dat", a, false).ok());
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      std::ifstream in("play.dat", std::ios::binary);
      const Bytes seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (seen != a && seen != b) ++torn;
    }
  });
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(replace("play.dat", i % 2 == 0 ? b : a, true).ok());
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << "a reader saw part of a file";
  EXPECT_EQ(readFile("play.dat"), a);
}

}  // namespace
}  // namespace huevox::platform
