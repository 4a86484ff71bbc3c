// Tests of file access on real files in a scratch folder: short reads and
// the end-of-file rule, positions, the open failures, writes through a
// mapping, the letter-case rule for names and the lock of a file opened for
// writing.
#include "services/numbered_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/test_system.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::CapturedConsole;
using testing::expectRunEnd;
using testing::readFile;
using testing::ScopedTempDir;
using testing::writeFile;
using Bytes = std::vector<unsigned char>;

Bytes counting(int n) {
  Bytes bytes;
  for (int i = 1; i <= n; ++i) bytes.push_back(static_cast<unsigned char>(i));
  return bytes;
}

// Stores `byte` at the 0-based `offset` of open file `number` through a
// mapping of that one byte, as the pass writes.
void storeByte(int number, std::int64_t offset, unsigned char byte) {
  FileView view;
  mapForWriting(number, offset, 1, view);
  struct Store {
    FileView* view;
    unsigned char byte;
  } store{&view, byte};
  runGuarded(
      [](void* context) {
        auto* s = static_cast<Store*>(context);
        s->view->data()[0] = s->byte;
      },
      &store);
}

class Files : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
  CapturedConsole console_;

  // The code the run ended with (checking it was a fatal report), or 0.
  static ErrorCode fatalCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.status, ExitStatus::Fatal);
      return end.code;
    }
    return 0;
  }

  std::string report() const { return console_.output(); }
};

TEST_F(Files, ReadAtPastTheEndZeroFillsAndTurnsEndOfFileTrue) {
  writeFile("six", counting(6));
  openForReading(1, "six");
  EXPECT_FALSE(atEndOfFile(1));
  unsigned char target[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  readAt(1, 5, target, 4);
  EXPECT_EQ(Bytes(target, target + 4), (Bytes{5, 6, 0, 0}));
  EXPECT_TRUE(atEndOfFile(1));
  EXPECT_EQ(report(), "") << "a short read is no failure";
}

TEST_F(Files, ReadsThatEndExactlyAtTheEndLeaveEndOfFileFalse) {
  writeFile("ten", counting(10));
  openForReading(1, "ten");
  unsigned char target[5];
  readNext(1, target, 5);
  EXPECT_EQ(Bytes(target, target + 5), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_FALSE(atEndOfFile(1));
  readNext(1, target, 5);
  EXPECT_EQ(Bytes(target, target + 5), (Bytes{6, 7, 8, 9, 10}));
  EXPECT_FALSE(atEndOfFile(1));
  readNext(1, target, 5);
  EXPECT_EQ(Bytes(target, target + 5), (Bytes{0, 0, 0, 0, 0}));
  EXPECT_TRUE(atEndOfFile(1));
}

TEST_F(Files, EmptyFileIsNotAtItsEndUntilAReadComesUpShort) {
  writeFile("empty", Bytes{});
  openForReading(1, "empty");
  EXPECT_FALSE(atEndOfFile(1));
  unsigned char target[4] = {9, 9, 9, 9};
  readNext(1, target, 4);
  EXPECT_EQ(Bytes(target, target + 4), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(atEndOfFile(1));
}

TEST_F(Files, ReadAtPositionOneIsTheFirstByteAndReadNextGoesOn) {
  writeFile("ten", counting(10));
  openForReading(1, "ten");
  unsigned char byte = 0;
  readAt(1, 1, &byte, 1);
  EXPECT_EQ(byte, 1);
  readNext(1, &byte, 1);
  EXPECT_EQ(byte, 2);
  readAt(1, 10, &byte, 1);
  EXPECT_EQ(byte, 10);
  EXPECT_FALSE(atEndOfFile(1));
}

TEST_F(Files, SetPositionMovesTheNextReadAndClearsTheEnd) {
  writeFile("ten", counting(10));
  openForReading(1, "ten");
  unsigned char target[4];
  readAt(1, 9, target, 4);
  ASSERT_TRUE(atEndOfFile(1));
  setPosition(1, 3);
  EXPECT_FALSE(atEndOfFile(1));
  readNext(1, target, 4);
  EXPECT_EQ(Bytes(target, target + 4), (Bytes{3, 4, 5, 6}));
  setPosition(1, 1000);  // beyond the end: no failure, the end not yet met
  EXPECT_FALSE(atEndOfFile(1));
  readNext(1, target, 4);
  EXPECT_EQ(Bytes(target, target + 4), (Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(atEndOfFile(1));
}

TEST_F(Files, PositionsBelowOneAreBadRecordNumbers) {
  writeFile("ten", counting(10));
  const std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
  for (std::int32_t position : {0, -1, kLowest}) {
    SCOPED_TRACE(position);
    openForReading(1, "ten");
    unsigned char byte = 0;
    EXPECT_EQ(fatalCode([&] { readAt(1, position, &byte, 1); }), errors::kBadRecordNumber);
    closeAllFiles();
    openForReading(1, "ten");
    EXPECT_EQ(fatalCode([&] { setPosition(1, position); }), errors::kBadRecordNumber);
    closeAllFiles();
  }
  EXPECT_EQ(readFile("ten"), counting(10));
  EXPECT_NE(report().find("\r\nBad record number in module HUEVOX2X at address "),
            std::string::npos);
}

TEST_F(Files, SetPositionPastTheTopOfThe32BitRangeIsABadRecordNumber) {
  writeFile("ten", counting(10));
  openForReading(1, "ten");
  // 2147483647 + 1, formed in 32 bits.
  const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(2147483647) + 1u);
  EXPECT_EQ(fatalCode([&] { setPosition(1, wrapped); }), errors::kBadRecordNumber);
}

TEST_F(Files, OpeningAnOpenNumberIsFileAlreadyOpen) {
  writeFile("a", counting(3));
  writeFile("b", counting(3));
  openForReading(1, "a");
  EXPECT_EQ(fatalCode([] { openForReading(1, "b"); }), errors::kFileAlreadyOpen);
  EXPECT_EQ(fatalCode([] { openForWriting(1, "b"); }), errors::kFileAlreadyOpen);
}

TEST_F(Files, NumberThatIsNotOpenIsBadFileNameOrNumber) {
  unsigned char target[4];
  EXPECT_EQ(fatalCode([] { atEndOfFile(1); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([&] { readNext(1, target, 4); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([&] { readAt(2, 1, target, 4); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([] { setPosition(3, 1); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([] {
              FileView view;
              mapForWriting(4, 0, 1, view);
            }),
            errors::kBadFileNameOrNumber);
  // Closing a number that is not open does nothing, also after a close.
  EXPECT_EQ(fatalCode([] { closeFile(1); }), 0);
  writeFile("a", counting(3));
  openForReading(1, "a");
  closeFile(1);
  EXPECT_EQ(fatalCode([] { closeFile(1); }), 0);
  EXPECT_EQ(fatalCode([] { atEndOfFile(1); }), errors::kBadFileNameOrNumber);
}

TEST_F(Files, OpenRefusesNumbersOutsideOneTo255AndTheEmptyName) {
  writeFile("a", counting(3));
  EXPECT_EQ(fatalCode([] { openForReading(0, "a"); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([] { openForReading(256, "a"); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([] { openForReading(1, ""); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([] { openForReading(255, "a"); }), 0);
}

TEST_F(Files, OpenForWritingKeepsTheFileAndAStoreChangesOnlyItsBytes) {
  Bytes original;
  for (int i = 0; i < 100; ++i) original.push_back(static_cast<unsigned char>(i * 7));
  writeFile("hundred", original);
  openForWriting(1, "hundred");
  EXPECT_EQ(readFile("hundred"), original) << "an open for writing truncates nothing";
  storeByte(1, 9, 0xFF);
  Bytes expected = original;
  expected[9] = 0xFF;
  EXPECT_EQ(readFile("hundred"), expected) << "the byte is in the file before the close";
  EXPECT_FALSE(atEndOfFile(1));
  closeFile(1);
  EXPECT_EQ(readFile("hundred"), expected);
}

TEST_F(Files, ReadingAWriteFileOrWritingAReadFileIsRefused) {
  writeFile("a", counting(3));
  unsigned char byte = 0;
  openForWriting(1, "a");
  EXPECT_EQ(fatalCode([&] { readAt(1, 1, &byte, 1); }), errors::kPathFileAccessError);
  closeAllFiles();
  openForReading(1, "a");
  EXPECT_EQ(fatalCode([] { storeByte(1, 0, 0xFF); }), errors::kPathFileAccessError);
  closeAllFiles();
  EXPECT_EQ(readFile("a"), counting(3));
}

TEST_F(Files, MissingFileIsFileNotFoundAndNothingIsCreated) {
  EXPECT_EQ(fatalCode([] { openForReading(2, "play.dat"); }), errors::kFileNotFound);
  EXPECT_EQ(fatalCode([] { openForWriting(1, "doom.wad"); }), errors::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists("play.dat"));
  EXPECT_FALSE(std::filesystem::exists("doom.wad"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  EXPECT_NE(report().find("\r\nFile not found in module HUEVOX2X at address "), std::string::npos);
}

TEST_F(Files, MissingDirectoryIsPathNotFound) {
  writeFile("plain", counting(3));
  // With each separator of the system's names ("\\" too on Windows).
  for (const char separator : platform::folderSeparators()) {
    const std::string inNowhere = std::string("nowhere") + separator + "play.dat";
    const std::string inPlain = std::string("plain") + separator + "play.dat";
    EXPECT_EQ(fatalCode([&] { openForReading(1, inNowhere); }), errors::kPathNotFound) << inNowhere;
    EXPECT_EQ(fatalCode([&] { openForReading(1, inPlain); }), errors::kPathNotFound) << inPlain;
  }
  EXPECT_NE(platform::folderSeparators().find('/'), std::string_view::npos);
}

TEST_F(Files, DirectoryOpenedAsAFileIsPathFileAccessError) {
  std::filesystem::create_directory("folder");
  EXPECT_EQ(fatalCode([] { openForReading(1, "folder"); }), errors::kPathFileAccessError);
  EXPECT_EQ(fatalCode([] { openForWriting(1, "folder"); }), errors::kPathFileAccessError);
}

// Runs `body` in a child process and returns the low byte of the code the
// run ended with there (0 when it did not end), or -1 when the child could
// not run.
int codeInChild(const std::function<void()>& body, const std::function<bool()>& prepare = {}) {
  return platform::for_tests::exitCodeInChild([&] {
    if (prepare && !prepare()) return 255;
    int code = 0;
    try {
      body();
    } catch (const RunEnded& end) {
      code = end.code & 0xFF;
    }
    return code;
  });
}

TEST_F(Files, ReadOnlyFileOpenedForWritingIsPathFileAccessError) {
#ifdef _WIN32
  GTEST_SKIP() << "no copy of a running process (fork) on Windows";
#endif
  namespace os = platform::for_tests;
  writeFile("doom.wad", counting(10));
  ASSERT_TRUE(os::makeReadOnly("doom.wad"));
  std::function<bool()> prepare;
  if (os::ignoresPermissions()) {
    // Permission bits do not stop root: open it as an ordinary user.
    if (!os::handToOrdinaryUser({dir_.path(), "doom.wad"})) {
      GTEST_SKIP() << "running as root and cannot hand the file to an ordinary user";
    }
    prepare = os::becomeOrdinaryUser;
  }
  const int code = codeInChild([] { openForWriting(1, "doom.wad"); }, prepare);
  if (code == 255) GTEST_SKIP() << "cannot drop root privileges here";
  EXPECT_EQ(code, errors::kPathFileAccessError & 0xFF);
  EXPECT_EQ(readFile("doom.wad"), counting(10));
  // Reading it is fine.
  EXPECT_EQ(codeInChild([] { openForReading(1, "doom.wad"); }, prepare), 0);
}

TEST_F(Files, SecondWriterFromAnotherProcessIsPermissionDenied) {
#ifdef _WIN32
  GTEST_SKIP() << "no copy of a running process (fork) on Windows";
#endif
  writeFile("doom.wad", counting(10));
  openForWriting(1, "doom.wad");
  EXPECT_EQ(codeInChild([] {
              closeAllFiles();  // the child's copy of the table
              openForWriting(1, "doom.wad");
            }),
            errors::kPermissionDenied & 0xFF);
  EXPECT_EQ(codeInChild([] {
              closeAllFiles();
              openForReading(1, "doom.wad");
            }),
            0)
      << "readers are not locked out";
  closeFile(1);
  EXPECT_EQ(codeInChild([] { openForWriting(1, "doom.wad"); }), 0) << "the close gave it back";
}

TEST_F(Files, NameIsFoundWhateverItsLetterCase) {
  writeFile("DOOM.WAD", Bytes{'A'});
  openForReading(1, "doom.wad");
  unsigned char byte = 0;
  readNext(1, &byte, 1);
  EXPECT_EQ(byte, 'A');
  closeFile(1);
  openForWriting(1, "Doom.Wad");
  storeByte(1, 0, 'Z');
  closeFile(1);
  EXPECT_EQ(readFile("DOOM.WAD"), Bytes{'Z'});
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1) << "no second file under the asked-for name";
}

TEST_F(Files, SeveralCaseMatchesTakeTheFirstInByteOrderAndAnExactNameWins) {
#ifdef _WIN32
  GTEST_SKIP() << "names that differ only in letter case are one name on Windows";
#endif
  writeFile("doom.WAD", Bytes{'3'});
  writeFile("Doom.wad", Bytes{'2'});
  writeFile("DOOM.WAD", Bytes{'1'});
  unsigned char byte = 0;
  openForReading(1, "doom.wad");
  readNext(1, &byte, 1);
  EXPECT_EQ(byte, '1') << "DOOM.WAD sorts first";
  closeFile(1);
  openForReading(1, "Doom.wad");
  readNext(1, &byte, 1);
  EXPECT_EQ(byte, '2') << "the exact name";
  closeFile(1);
  writeFile("doom.wad", Bytes{'4'});
  openForReading(1, "doom.wad");
  readNext(1, &byte, 1);
  EXPECT_EQ(byte, '4') << "the exact name";
}

TEST_F(Files, CloseAllFilesFreesEveryNumber) {
  writeFile("a", counting(3));
  openForReading(1, "a");
  openForReading(2, "a");
  closeAllFiles();
  EXPECT_EQ(fatalCode([] { atEndOfFile(1); }), errors::kBadFileNameOrNumber);
  EXPECT_EQ(fatalCode([] { atEndOfFile(2); }), errors::kBadFileNameOrNumber);
  openForReading(1, "a");
  openForReading(2, "a");
}

}  // namespace
}  // namespace huevox
