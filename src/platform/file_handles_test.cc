// The file layer's contract on every system, on real files in a scratch
// folder: opens and their refusals, positioned transfers, the lock, the
// letter-case lookup and the texts of errors. What only one system has
// (its kinds of special files, its own texts) is in file_handles_posix_test.cc
// and file_handles_win_test.cc.
#include "platform/file_handles.h"

#include <gtest/gtest.h>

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

TEST(FileHandles, OpensOnlyExistingRegularFilesAndEachRefusalHasItsKind) {
  ScopedTempDir dir;
  writeFile("plain", Bytes{1, 2, 3});
  std::filesystem::create_directory("folder");
  struct Case {
    std::string what;
    std::string name;
    FileError kind;
  };
  std::vector<Case> cases = {
      {"a regular file", "plain", FileError::None},
      {"a missing file", "missing", FileError::NotFound},
      {"a folder", "folder", FileError::IsADirectory},
  };
  // With each separator of the system's names ("\\" too on Windows).
  for (const char separator : folderSeparators()) {
    const std::string inside = std::string(1, separator) + "file";
    cases.push_back({"a missing folder, " + inside, "nowhere" + inside, FileError::NotFound});
    cases.push_back({"a file as a folder, " + inside, "plain" + inside, FileError::NotADirectory});
  }
  for (const Case& c : cases) {
    for (const bool forWriting : {false, true}) {
      SCOPED_TRACE(c.what + (forWriting ? ", for writing" : ""));
      const OpenResult opened = openExisting(c.name, forWriting);
      EXPECT_EQ(opened.status.kind, c.kind);
      EXPECT_EQ(opened.handle.valid(), c.kind == FileError::None);
      if (opened.handle.valid()) {
        EXPECT_TRUE(closeHandle(opened.handle).ok());
      }
    }
  }
  EXPECT_FALSE(entryExists("missing")) << "an open creates nothing";
  EXPECT_EQ(readFile("plain"), (Bytes{1, 2, 3})) << "an open for writing truncates nothing";
}

TEST(FileHandles, TransfersArePositionedAndShortOnlyAtTheEnd) {
  ScopedTempDir dir;
  writeFile("ten", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const OpenResult opened = openExisting("ten", true);
  ASSERT_TRUE(opened.status.ok());
  std::int64_t size = 0;
  EXPECT_TRUE(sizeOf(opened.handle, &size).ok());
  EXPECT_EQ(size, 10);
  const unsigned char written[2] = {0xEE, 0xFF};
  EXPECT_EQ(writeAtOffset(opened.handle, written, 2, 3).count, 2u);
  unsigned char bytes[16] = {};
  EXPECT_EQ(readAtOffset(opened.handle, bytes, 3, 2).count, 3u);
  EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{2, 0xEE, 0xFF})) << "a read sees the write at once";
  EXPECT_EQ(readAtOffset(opened.handle, bytes, 2, 0).count, 2u);
  EXPECT_EQ(Bytes(bytes, bytes + 2), (Bytes{0, 1})) << "no file position moved by the read";
  const TransferResult tail = readAtOffset(opened.handle, bytes, sizeof bytes, 8);
  EXPECT_TRUE(tail.status.ok());
  EXPECT_EQ(tail.count, 2u);
  EXPECT_EQ(bytes[0], 8);
  const TransferResult past = readAtOffset(opened.handle, bytes, sizeof bytes, 100);
  EXPECT_TRUE(past.status.ok());
  EXPECT_EQ(past.count, 0u);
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

// Readers share their lock with each other, never with a writer: a reader
// is refused while the pass writes, and the pass while a reader reads.
TEST(FileHandles, ReadersShareTheirLockAndAWriterExcludesThem) {
  ScopedTempDir dir;
  writeFile("archive", Bytes{1, 2, 3});
  const OpenResult reader = openExisting("archive", false);
  const OpenResult other = openExisting("archive", false);
  const OpenResult writer = openExisting("archive", true);
  ASSERT_TRUE(reader.status.ok());
  ASSERT_TRUE(other.status.ok());
  ASSERT_TRUE(writer.status.ok());
  EXPECT_TRUE(lockShared(reader.handle).ok());
  EXPECT_TRUE(lockShared(other.handle).ok());
  EXPECT_EQ(lockExclusive(writer.handle).kind, FileError::Locked);
  unsigned char byte = 0;
  EXPECT_EQ(readAtOffset(reader.handle, &byte, 1, 1).count, 1u) << "the lock keeps no reader out";
  EXPECT_EQ(byte, 2);
  EXPECT_TRUE(closeHandle(reader.handle).ok());
  EXPECT_EQ(lockExclusive(writer.handle).kind, FileError::Locked) << "one reader is left";
  EXPECT_TRUE(closeHandle(other.handle).ok());
  EXPECT_TRUE(lockExclusive(writer.handle).ok());
  const OpenResult late = openExisting("archive", false);
  ASSERT_TRUE(late.status.ok());
  EXPECT_EQ(lockShared(late.handle).kind, FileError::Locked);
  EXPECT_TRUE(closeHandle(writer.handle).ok());
  EXPECT_TRUE(lockShared(late.handle).ok());
  EXPECT_TRUE(closeHandle(late.handle).ok());
}

TEST(FileHandles, LetterCaseLookupFindsTheEntryAndLeavesNamesWithAFolder) {
  ScopedTempDir dir;
  writeFile("PLAY.DAT", Bytes{1});
  const OpenResult opened = openExisting(resolveName("play.dat"), false);
  ASSERT_TRUE(opened.status.ok());
  closeHandle(opened.handle);
  EXPECT_EQ(resolveName("other.dat"), "other.dat");
  for (const char separator : folderSeparators()) {
    const std::string inFolder = std::string(".") + separator + "play.dat";
    EXPECT_EQ(resolveName(inFolder), inFolder) << "names with a folder are taken as given";
  }
  EXPECT_TRUE(entryExists("PLAY.DAT"));
  EXPECT_FALSE(entryExists("other.dat"));
}

TEST(FileHandles, ErrorTextIsTheSystemsOwnLineAndAKindAloneHasOne) {
  ScopedTempDir dir;
  const FileStatus missing = openExisting("missing", false).status;
  EXPECT_EQ(fileErrorText(missing), fileErrorText(FileStatus{FileError::NotFound, 0}));
  EXPECT_NE(fileErrorText(FileStatus{FileError::NotFound, 0}),
            fileErrorText(FileStatus{FileError::DiskFull, 0}));
  for (const FileError kind : {FileError::NotFound, FileError::AccessDenied, FileError::DiskFull,
                               FileError::DeviceError, FileError::Exists}) {
    const std::string text = fileErrorText(FileStatus{kind, 0});
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
  }
}

}  // namespace
}  // namespace huevox::platform
