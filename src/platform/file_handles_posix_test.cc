// The POSIX file layer's own cases (file_handles_test.cc has the contract
// of every system): the kinds of the refusals that only POSIX names have
// (a FIFO, a loop of links), permission bits, the system's texts, and
// names that differ only in letter case.
#include "platform/file_handles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;
using Bytes = std::vector<unsigned char>;

struct Refusal {
  const char* what;
  std::string name;
  bool forWriting;
  FileError kind;
};

TEST(PosixFileHandles, EachRefusedOpenHasItsKind) {
  ScopedTempDir dir;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  std::filesystem::create_symlink("loop", "loop");
  const Refusal refusals[] = {
      {"a FIFO (no wait for a writer)", "fifo", false, FileError::NoDevice},
      {"a FIFO, for writing (no wait for a reader)", "fifo", true, FileError::NoDevice},
      {"a name too long", std::string(300, 'n'), false, FileError::NameTooLong},
      {"a loop of links", "loop", false, FileError::LinkLoop},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    const OpenResult opened = openExisting(refusal.name, refusal.forWriting);
    EXPECT_FALSE(opened.handle.valid());
    EXPECT_EQ(opened.status.kind, refusal.kind);
  }
}

TEST(PosixFileHandles, ReadOnlyFileForWritingIsAccessDenied) {
  ScopedTempDir dir;
  writeFile("locked", Bytes{1});
  ASSERT_EQ(::chmod("locked", 0444), 0);
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  EXPECT_EQ(openExisting("locked", true).status.kind, FileError::AccessDenied);
}

TEST(PosixFileHandles, ErrorTextIsTheSystemsOwnAndAKindAloneHasOne) {
  ScopedTempDir dir;
  const FileStatus missing = openExisting("missing", false).status;
  EXPECT_EQ(fileErrorText(missing), "No such file or directory");
  EXPECT_EQ(fileErrorText(FileStatus{FileError::DeviceError, 0}), "Input/output error");
  EXPECT_EQ(fileErrorText(FileStatus{FileError::Exists, 0}), "File exists");
}

TEST(PosixFileHandles, LetterCaseLookupGivesTheEntrysOwnName) {
  ScopedTempDir dir;
  writeFile("PLAY.DAT", Bytes{1});
  EXPECT_EQ(resolveName("play.dat"), "PLAY.DAT");
  std::filesystem::create_symlink("nowhere", "dangling");
  EXPECT_TRUE(entryExists("dangling")) << "a link counts whether or not it leads anywhere";
  EXPECT_FALSE(entryExists("play.dat"));
}

}  // namespace
}  // namespace huevox::platform
