// The file layer's own answers: the error kind of each failure, as the
// services above decide their messages from it alone, and the transfers.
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

TEST(FileHandles, EachRefusedOpenHasItsKind) {
  ScopedTempDir dir;
  writeFile("plain", Bytes{1, 2, 3});
  std::filesystem::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  std::filesystem::create_symlink("loop", "loop");
  const Refusal refusals[] = {
      {"missing file", "missing", false, FileError::NotFound},
      {"missing file, for writing", "missing", true, FileError::NotFound},
      {"missing folder", "nowhere/file", false, FileError::NotFound},
      {"a file as a folder", "plain/file", false, FileError::NotADirectory},
      {"a folder", "folder", false, FileError::IsADirectory},
      {"a folder, for writing", "folder", true, FileError::IsADirectory},
      {"a FIFO (no wait for a writer)", "fifo", false, FileError::NoDevice},
      {"a name too long", std::string(300, 'n'), false, FileError::NameTooLong},
      {"a loop of links", "loop", false, FileError::LinkLoop},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    const OpenResult opened = openExisting(refusal.name, refusal.forWriting);
    EXPECT_FALSE(opened.handle.valid());
    EXPECT_EQ(opened.status.kind, refusal.kind);
  }
  EXPECT_FALSE(std::filesystem::exists("missing")) << "an open creates nothing";
}

// Tried in a child process; as root, which the permission bits do not
// stop, by an ordinary user the child becomes.
TEST(FileHandles, ReadOnlyFileForWritingIsAccessDenied) {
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

TEST(FileHandles, SecondLockIsLockedUntilTheFirstIsClosed) {
  ScopedTempDir dir;
  writeFile("archive", Bytes{1, 2, 3});
  const OpenResult first = openExisting("archive", true);
  const OpenResult second = openExisting("archive", true);
  ASSERT_TRUE(first.status.ok());
  ASSERT_TRUE(second.status.ok());
  EXPECT_TRUE(lockExclusive(first.handle).ok());
  EXPECT_EQ(lockExclusive(second.handle).kind, FileError::Locked);
  EXPECT_TRUE(closeHandle(first.handle).ok());
  EXPECT_TRUE(lockExclusive(second.handle).ok());
  EXPECT_TRUE(closeHandle(second.handle).ok());
}

TEST(FileHandles, TransfersArePositionedAndShortOnlyAtTheEnd) {
  ScopedTempDir dir;
  writeFile("ten", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const OpenResult opened = openExisting("ten", true);
  ASSERT_TRUE(opened.status.ok());
  std::int64_t size = 0;
  EXPECT_TRUE(sizeOf(opened.handle, &size).ok());
  EXPECT_EQ(size, 10);
  unsigned char bytes[4] = {};
  TransferResult got = readAtOffset(opened.handle, bytes, 4, 8);
  EXPECT_TRUE(got.status.ok());
  EXPECT_EQ(got.count, 2u);
  EXPECT_EQ(bytes[0], 8);
  EXPECT_EQ(readAtOffset(opened.handle, bytes, 4, 100).count, 0u);
  const unsigned char written[2] = {0xEE, 0xFF};
  EXPECT_EQ(writeAtOffset(opened.handle, written, 2, 3).count, 2u);
  EXPECT_TRUE(syncToDisk(opened.handle).ok());
  EXPECT_TRUE(closeHandle(opened.handle).ok());
  EXPECT_EQ(readFile("ten"), (Bytes{0, 1, 2, 0xEE, 0xFF, 5, 6, 7, 8, 9}));
}

TEST(FileHandles, WriteThroughAReadOnlyHandleIsRefused) {
  ScopedTempDir dir;
  writeFile("ten", Bytes(10, 7));
  const OpenResult opened = openExisting("ten", false);
  ASSERT_TRUE(opened.status.ok());
  const unsigned char byte = 1;
  const TransferResult wrote = writeAtOffset(opened.handle, &byte, 1, 0);
  EXPECT_FALSE(wrote.status.ok());
  EXPECT_EQ(wrote.count, 0u);
  closeHandle(opened.handle);
  EXPECT_EQ(readFile("ten"), Bytes(10, 7));
}

TEST(FileHandles, ErrorTextIsTheSystemsOwnAndAKindAloneHasOne) {
  ScopedTempDir dir;
  const FileStatus missing = openExisting("missing", false).status;
  EXPECT_EQ(fileErrorText(missing), "No such file or directory");
  EXPECT_EQ(fileErrorText(FileStatus{FileError::DeviceError, 0}), "Input/output error");
  EXPECT_EQ(fileErrorText(FileStatus{FileError::Exists, 0}), "File exists");
}

TEST(FileHandles, LetterCaseLookupFindsTheOneEntry) {
  ScopedTempDir dir;
  writeFile("PLAY.DAT", Bytes{1});
  EXPECT_EQ(resolveName("play.dat"), "PLAY.DAT");
  EXPECT_EQ(resolveName("other.dat"), "other.dat");
  EXPECT_EQ(resolveName("./play.dat"), "./play.dat") << "names with a folder are taken as given";
  EXPECT_TRUE(entryExists("PLAY.DAT"));
  std::filesystem::create_symlink("nowhere", "dangling");
  EXPECT_TRUE(entryExists("dangling")) << "a link counts whether or not it leads anywhere";
  EXPECT_FALSE(entryExists("play.dat"));
}

}  // namespace
}  // namespace huevox::platform
