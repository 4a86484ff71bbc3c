// The file layer's contract on every system, on real files in a scratch
// folder: opens and their refusals, positioned transfers, the lock, the
// letter-case lookup and the texts of errors; which file a name leads to
// (one file under several names, the current directory, folders inside
// folders); mappings (the bytes handed out are the file's from any offset
// asked for, stores land there and nowhere else, an empty span maps
// nothing, a released prefix reads the file again); and replacing a file as
// a whole (a new file takes the name, an existing one is replaced only when
// asked, a failure leaves the name as it was and no temporary file behind).
// What only one system has (its special files and forms of names, its own
// texts; on POSIX a pipe or a file cut under a mapping, the new file's mode)
// is in files_posix_test.cc and files_win_test.cc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mapped_archive.h"
#include "platform/files.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::guardedSum;
using huevox::testing::kGrain;
using huevox::testing::kPage;
using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;
using Bytes = std::vector<unsigned char>;

TEST(FileHandles, OpensOnlyExistingRegularFilesAndEachRefusalHasItsKind) {
  ScopedTempDir dir;
  writeFile("plain", Bytes{1, 2, 3});
  std::filesystem::create_directory("folder");
  // The table starts with the three plain cases and then gains two rows per separator; every row
  // is opened both for reading and for writing.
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
    // With "/" this gives "nowhere/file", whose folder is missing, and "plain/file", where a
    // regular file stands in the folder's place. The two must be told apart as NotFound and
    // NotADirectory.
    const std::string inside = std::string(1, separator) + "file";
    cases.push_back({"a missing folder, " + inside, "nowhere" + inside, FileError::NotFound});
    cases.push_back({"a file as a folder, " + inside, "plain" + inside, FileError::NotADirectory});
  }
  for (const Case& c : cases) {
    for (const bool forWriting : {false, true}) {
      SCOPED_TRACE(c.what + (forWriting ? ", for writing" : ""));
      const OpenResult opened = openExisting(c.name, forWriting);
      EXPECT_EQ(opened.status.kind, c.kind);
      // The handle is valid exactly when the status is None, so a caller may test either one.
      EXPECT_EQ(opened.handle.valid(), c.kind == FileError::None);
      if (opened.handle.valid()) {
        EXPECT_TRUE(closeHandle(opened.handle).ok());
      }
    }
  }
  // These two checks come after all the opens, so they cover the ones for writing, which are the
  // ones that could create or empty a file.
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
  // The count comes before the offset: two bytes are written at offset 3, over the 3 and the 4.
  EXPECT_EQ(for_tests::writeAtOffset(opened.handle, written, 2, 3).count, 2u);
  unsigned char bytes[16] = {};
  // Three bytes from offset 2 take in the untouched 2 and then both written bytes.
  EXPECT_EQ(readAtOffset(opened.handle, bytes, 3, 2).count, 3u);
  EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{2, 0xEE, 0xFF})) << "a read sees the write at once";
  // The earlier read ended at offset 5; asking for offset 0 must still give the first bytes, as
  // each transfer names its own place.
  EXPECT_EQ(readAtOffset(opened.handle, bytes, 2, 0).count, 2u);
  EXPECT_EQ(Bytes(bytes, bytes + 2), (Bytes{0, 1})) << "no file position moved by the read";
  // Sixteen bytes are asked for at offset 8 of a file of 10, so 2 arrive. Reaching the end is not
  // an error: the status stays ok, and a caller who needs all the bytes has to compare the count.
  const TransferResult tail = readAtOffset(opened.handle, bytes, sizeof bytes, 8);
  EXPECT_TRUE(tail.status.ok());
  EXPECT_EQ(tail.count, 2u);
  EXPECT_EQ(bytes[0], 8);
  // A start beyond the end follows the same rule, with a count of 0 and an ok status.
  const TransferResult past = readAtOffset(opened.handle, bytes, sizeof bytes, 100);
  EXPECT_TRUE(past.status.ok());
  EXPECT_EQ(past.count, 0u);
  EXPECT_TRUE(syncToDisk(opened.handle).ok());
  EXPECT_TRUE(closeHandle(opened.handle).ok());
  // Offsets 3 and 4 have changed and the length is still 10, so the reads past the end did not
  // extend the file.
  EXPECT_EQ(readFile("ten"), (Bytes{0, 1, 2, 0xEE, 0xFF, 5, 6, 7, 8, 9}));
}

TEST(FileHandles, WriteThroughAReadOnlyHandleIsRefused) {
  ScopedTempDir dir;
  writeFile("ten", Bytes(10, 7));
  const OpenResult opened = openExisting("ten", false);
  ASSERT_TRUE(opened.status.ok());
  const unsigned char byte = 1;
  const TransferResult wrote = for_tests::writeAtOffset(opened.handle, &byte, 1, 0);
  EXPECT_FALSE(wrote.status.ok());
  // The count must be 0 as well as the status a failure, since callers read both.
  EXPECT_EQ(wrote.count, 0u);
  closeHandle(opened.handle);
  // The file is read back by name, which shows that the refused write left no trace.
  EXPECT_EQ(readFile("ten"), Bytes(10, 7));
}

TEST(FileHandles, SecondLockIsLockedUntilTheFirstIsClosed) {
  ScopedTempDir dir;
  writeFile("archive", Bytes{1, 2, 3});
  const OpenResult first = openExisting("archive", true);
  // Both handles belong to this process, so the lock has to be tied to the open handle. A lock
  // held by the process as a whole would let the second request through.
  const OpenResult second = openExisting("archive", true);
  ASSERT_TRUE(first.status.ok());
  ASSERT_TRUE(second.status.ok());
  EXPECT_TRUE(lockExclusive(first.handle).ok());
  EXPECT_EQ(lockExclusive(second.handle).kind, FileError::Locked);
  // There is no separate unlock call here: closing the handle is what gives the lock up.
  EXPECT_TRUE(closeHandle(first.handle).ok());
  // The handle that was refused is used again without a new open, so a refusal leaves it usable.
  EXPECT_TRUE(lockExclusive(second.handle).ok());
  EXPECT_TRUE(closeHandle(second.handle).ok());
}

// Readers share their lock with each other, never with a writer: a reader
// is refused while the pass writes, and the pass while a reader reads.
TEST(FileHandles, ReadersShareTheirLockAndAWriterExcludesThem) {
  ScopedTempDir dir;
  writeFile("archive", Bytes{1, 2, 3});
  // The readers' handles are opened without write access, so a shared lock must not require it.
  const OpenResult reader = openExisting("archive", false);
  const OpenResult other = openExisting("archive", false);
  const OpenResult writer = openExisting("archive", true);
  ASSERT_TRUE(reader.status.ok());
  ASSERT_TRUE(other.status.ok());
  ASSERT_TRUE(writer.status.ok());
  EXPECT_TRUE(lockShared(reader.handle).ok());
  EXPECT_TRUE(lockShared(other.handle).ok());
  // The writer asks while two shared locks are held. They are then closed one at a time, to show
  // that the last reader counts as much as the first.
  EXPECT_EQ(lockExclusive(writer.handle).kind, FileError::Locked);
  unsigned char byte = 0;
  EXPECT_EQ(readAtOffset(reader.handle, &byte, 1, 1).count, 1u) << "the lock keeps no reader out";
  EXPECT_EQ(byte, 2);
  EXPECT_TRUE(closeHandle(reader.handle).ok());
  EXPECT_EQ(lockExclusive(writer.handle).kind, FileError::Locked) << "one reader is left";
  EXPECT_TRUE(closeHandle(other.handle).ok());
  EXPECT_TRUE(lockExclusive(writer.handle).ok());
  // The open itself succeeds under the writer's lock; it is the request for a shared lock that is
  // refused.
  const OpenResult late = openExisting("archive", false);
  ASSERT_TRUE(late.status.ok());
  EXPECT_EQ(lockShared(late.handle).kind, FileError::Locked);
  EXPECT_TRUE(closeHandle(writer.handle).ok());
  // The late reader gets its lock on the same handle once the writer has closed.
  EXPECT_TRUE(lockShared(late.handle).ok());
  EXPECT_TRUE(closeHandle(late.handle).ok());
}

TEST(LetterCase, OnlyTheCaseOfAsciiLettersMayDiffer) {
  EXPECT_TRUE(equalsIgnoringCase("Doom2.WAD", "doom2.wad"));
  EXPECT_TRUE(equalsIgnoringCase("", ""));
  // One name is the beginning of the other, so a comparison that stopped at the shorter end would
  // call them equal.
  EXPECT_FALSE(equalsIgnoringCase("play.dat", "play.da"));
  // "@" and "`" lie beside the letters; 0xE1 and 0xC1 differ by the same bit.
  EXPECT_FALSE(equalsIgnoringCase("@", "`"));
  // These lie just past "Z" and "z" and differ by 0x20, as 0x5B and 0x7B, so folding case by that
  // bit alone would make them equal.
  EXPECT_FALSE(equalsIgnoringCase("[", "{"));
  EXPECT_FALSE(equalsIgnoringCase("\xE1", "\xC1"));
}

TEST(FileHandles, LetterCaseLookupFindsTheEntryAndLeavesNamesWithAFolder) {
  ScopedTempDir dir;
  writeFile("PLAY.DAT", Bytes{1});
  // The check is that the name found can be opened, not how it is spelled: where the system itself
  // ignores case, the name asked for already works and may come back unchanged.
  const OpenResult opened = openExisting(resolveFileName("play.dat"), false);
  ASSERT_TRUE(opened.status.ok());
  closeHandle(opened.handle);
  // Without a match the name comes back as given, which leaves it to the open that follows to
  // report the missing file.
  EXPECT_EQ(resolveFileName("other.dat"), "other.dat");
  for (const char separator : folderSeparators()) {
    // PLAY.DAT lies in this very folder and matches in all but case, yet a name with a separator
    // in it is not looked up.
    const std::string inFolder = std::string(".") + separator + "play.dat";
    EXPECT_EQ(resolveFileName(inFolder), inFolder) << "names with a folder are taken as given";
  }
  EXPECT_TRUE(entryExists("PLAY.DAT"));
  EXPECT_FALSE(entryExists("other.dat"));
}

TEST(FileHandles, ErrorTextIsTheSystemsOwnLineAndAKindAloneHasOne) {
  ScopedTempDir dir;
  const FileStatus missing = openExisting("missing", false).status;
  // The left status carries the system's code and the right one only the kind; both must lead to
  // the same text.
  EXPECT_EQ(fileErrorText(missing), fileErrorText(FileStatus{FileError::NotFound, 0}));
  EXPECT_NE(fileErrorText(FileStatus{FileError::NotFound, 0}),
            fileErrorText(FileStatus{FileError::DiskFull, 0}));
  // These statuses have a systemCode of 0, so each kind has to be turned into a system code before
  // there is a text to show.
  for (const FileError kind : {FileError::NotFound, FileError::AccessDenied, FileError::DiskFull,
                               FileError::DeviceError, FileError::Exists}) {
    const std::string text = fileErrorText(FileStatus{kind, 0});
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    // Windows ends its own texts with a full stop and a line end, which have to be removed to give
    // the same form on every system.
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
  }
}

TEST(FileIdentity, SameFileIsOneFileUnderAnyOfItsNames) {
  ScopedTempDir dir;
  writeFile("a", std::string("same"));
  writeFile("b", std::string("same"));
  std::filesystem::create_directory("folder");
  // Each row holds two names and whether they lead to one file. Neither the spelling nor the bytes
  // decide: "folder/../a" is the file "a", while "b" with the same bytes is not. A missing file
  // has no identity, so "missing" does not equal itself.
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
    // Both values are tested before they are compared, since reading an empty optional is
    // undefined. For "missing" the expression is false, in agreement with sameFile.
    EXPECT_EQ(a.has_value() && b.has_value() && *a == *b, c.same);
    // Every other name in the table exists, so folders must have an identity just as files do.
    EXPECT_EQ(a.has_value(), c.a != "missing");
  }
}

TEST(FileIdentity, CurrentDirectoryIsTheFolderWeAreIn) {
  ScopedTempDir dir;
  std::string here;
  ASSERT_TRUE(currentDirectory(&here).ok());
  // The two are compared as files and not as text, because the system may spell the scratch folder
  // differently, for example with links resolved.
  EXPECT_TRUE(sameFile(here, dir.path()));
  std::filesystem::create_directory("inner");
  std::filesystem::current_path("inner");
  ASSERT_TRUE(currentDirectory(&here).ok());
  // The path is taken while inside "inner", but the process steps back first, as the relative name
  // "inner" in the next check is meant from the scratch folder.
  std::filesystem::current_path(dir.path());
  EXPECT_TRUE(sameFile(here, "inner"));
  // x.wad need not exist. It is joined to the absolute directory and its last part taken off
  // again, which must give that directory back unchanged.
  EXPECT_EQ(folderOfFile("x.wad", here), here) << "an absolute name of its own";
}

TEST(FileIdentity, FolderIsWithinItselfAndTheFoldersAboveItAsTheyResolve) {
  ScopedTempDir dir;
  const std::string top = dir.path();
  std::filesystem::create_directories("root/inner/deeper");
  std::filesystem::create_directory("rootlike");  // a longer name, beside it
  std::filesystem::create_directory("outside");
  // Each row asks whether folder lies in root once both are resolved. "rootlike" begins with the
  // letters of "root", so comparing beginnings is not enough: the match must end at a separator.
  // "root/inner/.." is root itself, which counts as within, and a missing name on either side
  // gives false.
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

// The fixture supplies opened_, a writable handle of the file "archive", and original_, the bytes
// that the file starts with.
class FileMappings : public huevox::testing::MappedArchive {};

TEST_F(FileMappings, StoresAtAnyOffsetLandOnTheirOwnBytes) {
  struct Span {
    std::size_t offset, size;
  };
  // The system maps from aligned offsets only, so a span that starts elsewhere is mapped from the
  // boundary below it. For offset kGrain + 17 the view starts at kGrain and data points 17 bytes
  // into it. The spans of two bytes lie across a page or grain boundary, and the long ones cover
  // several grains.
  const Span spans[] = {{0, 10},
                        {1, 100},
                        {kPage - 1, 2},
                        {kPage, kPage},
                        {kGrain - 1, 2},
                        {kGrain + 17, 3 * kGrain},
                        {4 * kGrain + 5, kGrain + 118}};
  // The changes of all spans add up in this copy, as the file is not reset between them. Bytes 1
  // to 9 lie in both of the first two spans, so they are inverted twice and end as they began.
  Bytes expected = original_;
  for (const Span& span : spans) {
    SCOPED_TRACE(span.offset);
    Mapping mapping;
    ASSERT_TRUE(
        mapShared(opened_.handle, static_cast<std::int64_t>(span.offset), span.size, true, &mapping)
            .ok());
    // The size is that of the span asked for, without the extra bytes mapped in front of it for
    // alignment.
    ASSERT_EQ(mapping.size, span.size);
    EXPECT_EQ(Bytes(mapping.data, mapping.data + span.size),
              Bytes(expected.begin() + static_cast<std::ptrdiff_t>(span.offset),
                    expected.begin() + static_cast<std::ptrdiff_t>(span.offset + span.size)));
    for (std::size_t i = 0; i < span.size; ++i) {
      // Inverting changes a byte whatever its value, so a store that was lost or went to another
      // place cannot go unnoticed. The cast is needed because ~ works on an int.
      mapping.data[i] = static_cast<unsigned char>(~mapping.data[i]);
      expected[span.offset + i] = static_cast<unsigned char>(~expected[span.offset + i]);
    }
    // The sync needs the mapping, so it comes before unmap, which clears the structure.
    EXPECT_TRUE(syncMapping(mapping).ok());
    unmap(mapping);
    EXPECT_EQ(mapping.data, nullptr);
    // The whole file is compared and not just the span, so a store outside the span would show.
    EXPECT_EQ(readFile("archive"), expected);
  }
}

TEST_F(FileMappings, AnEmptySpanMapsNothingAndSyncs) {
  Mapping mapping;
  // The system's own calls do not treat a length of 0 as an empty mapping: mmap refuses it, and
  // MapViewOfFile takes it as the rest of the file. It therefore has to be handled before they are
  // reached, even at an unaligned offset such as 99.
  EXPECT_TRUE(mapShared(opened_.handle, 99, 0, true, &mapping).ok());
  EXPECT_EQ(mapping.data, nullptr);
  EXPECT_TRUE(syncMapping(mapping).ok());
  // An empty mapping may be passed on to syncMapping and unmap like any other, so callers need no
  // special case.
  unmap(mapping);
}

TEST_F(FileMappings, ReleasedPrefixReadsTheFileAgain) {
  Mapping mapping;
  // Offset 100 puts the start of the data inside a page, so the release has to allow for the bytes
  // mapped in front of it.
  ASSERT_TRUE(mapShared(opened_.handle, 100, original_.size() - 100, false, &mapping).ok());
  // Releasing gives back memory, not the mapping: the pointers stay valid, and the next access to
  // a released page brings its bytes back from the file.
  releaseMappedPrefix(mapping, 3 * kGrain);
  EXPECT_EQ(Bytes(mapping.data, mapping.data + mapping.size),
            Bytes(original_.begin() + 100, original_.end()));
  unmap(mapping);
}

TEST_F(FileMappings, AGuardedAccessRunsItsBodyOnceWithItsContext) {
  int calls = 0;
  // The body is a plain function pointer, so the lambda can capture nothing and reaches the
  // counter through context.
  EXPECT_TRUE(guardMappedAccess([](void* context) { ++*static_cast<int*>(context); }, &calls).ok());
  EXPECT_EQ(calls, 1);
}

TEST_F(FileMappings, AGuardedReadOfAWholeReadOnlyMappingSeesTheFile) {
  // This second handle has no write access, so the mapping below must be asked for as read-only.
  const OpenResult reading = openExisting("archive", false);
  ASSERT_TRUE(reading.status.ok());
  Mapping mapping;
  ASSERT_TRUE(mapShared(reading.handle, 0, original_.size(), false, &mapping).ok());
  ASSERT_EQ(mapping.size, original_.size());
  unsigned seen = 0;
  // The sum goes over the whole mapping and must equal the one taken from original_, which shows
  // that the guard neither skips nor repeats bytes.
  EXPECT_TRUE(guardedSum(mapping.data, mapping.size, 1, seen).ok());
  unsigned sum = 0;
  for (const unsigned char byte : original_) sum += byte;
  EXPECT_EQ(seen, sum);
  unmap(mapping);
  closeHandle(reading.handle);
}

// Passes the vector on as a pointer and a size. An empty vector gives size 0 and possibly a null
// pointer, which replaceFile must accept.
FileStatus replace(const std::string& name, const Bytes& bytes, bool replaceExisting) {
  return replaceFile(name, bytes.data(), bytes.size(), replaceExisting);
}

// Lists hidden names too, so a leftover temporary file would be seen. The order of a directory
// listing is unspecified, so a test that expects several names would have to sort them.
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
  // The refusal has a kind of its own, and the next check shows that the old bytes are still
  // there.
  EXPECT_EQ(replace("play.dat", Bytes{4, 5}, false).kind, FileError::Exists);
  EXPECT_EQ(readFile("play.dat"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(replace("play.dat", Bytes{4, 5}, true).ok());
  EXPECT_EQ(readFile("play.dat"), (Bytes{4, 5}));
  // Replacing with no bytes leaves an empty file under the name; it does not remove the file.
  EXPECT_TRUE(replace("play.dat", Bytes{}, true).ok());
  EXPECT_EQ(readFile("play.dat"), Bytes{});
  EXPECT_EQ(entries(), std::vector<std::string>{"play.dat"}) << "no temporary file is left";
}

TEST(FileReplace, FailureLeavesTheNameAndNoTemporaryFile) {
  ScopedTempDir dir;
  for (const char separator : folderSeparators()) {
    const std::string name = std::string("nowhere") + separator + "play.dat";
    // The target's folder is missing, so there is nowhere to put the new file, and permission to
    // replace does not help.
    EXPECT_EQ(replace(name, Bytes{1}, true).kind, FileError::NotFound) << name;
  }
  std::filesystem::create_directory("play.dat");
  // The file inside makes the folder non-empty and would reveal a replacement that had emptied or
  // swapped it.
  writeFile("play.dat/inside", Bytes{5});
  EXPECT_FALSE(replace("play.dat", Bytes{1}, true).ok()) << "a folder of the name is not replaced";
  // Both values of replaceExisting must fail on a folder. Just the failure is checked, not its
  // kind.
  EXPECT_FALSE(replace("play.dat", Bytes{1}, false).ok());
  EXPECT_TRUE(std::filesystem::is_directory("play.dat"));
  EXPECT_EQ(readFile("play.dat/inside"), Bytes{5});
  // The failed attempts must have removed whatever they created, so the folder is the one entry
  // left.
  EXPECT_EQ(entries(), std::vector<std::string>{"play.dat"}) << "no temporary file is left";
}

}  // namespace
}  // namespace huevox::platform
