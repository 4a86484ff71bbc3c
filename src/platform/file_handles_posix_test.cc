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

#include "platform/test_system.h"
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

// Tried in a child process; as root, which the permission bits do not
// stop, by an ordinary user the child becomes.
TEST(PosixFileHandles, ReadOnlyFileForWritingIsAccessDenied) {
  namespace os = for_tests;
  ScopedTempDir dir;
  writeFile("locked", Bytes{1});
  ASSERT_TRUE(os::makeReadOnly("locked"));
  const bool asOrdinaryUser = os::ignoresPermissions();
  if (asOrdinaryUser && !os::handToOrdinaryUser({dir.path(), "locked"})) {
    GTEST_SKIP() << "running as root, with no ordinary user to hand the file to";
  }
  constexpr int kNotBecome = 255, kNotReadable = 254;
  const int kind = os::exitCodeInChild([&] {
    if (asOrdinaryUser && !os::becomeOrdinaryUser()) return kNotBecome;
    if (!openExisting("locked", false).status.ok()) return kNotReadable;
    return static_cast<int>(openExisting("locked", true).status.kind);
  });
  if (kind == kNotBecome) GTEST_SKIP() << "running as root, and cannot drop its privileges here";
  ASSERT_NE(kind, kNotReadable) << "the file cannot even be read";
  EXPECT_EQ(kind, static_cast<int>(FileError::AccessDenied));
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
