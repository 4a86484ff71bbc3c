// The POSIX file layer's own cases (files_test.cc has the contract of every
// system): the refusals only POSIX names (a FIFO, a loop of links),
// permission bits, the system's texts and names that differ only in letter
// case; which file a name leads to through links, pipes and devices, a
// current directory that was removed, the folder of a file in POSIX names;
// that a pipe cannot be mapped and a file that shrinks under a mapping is a
// device error, not a crash; and, replacing a file as a whole, the new
// file's mode, a dangling link of the name and a reader that reads meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "mapped_archive.h"
#include "platform/files.h"
#include "platform/test_system.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::guardedSum;
using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;
using Bytes = std::vector<unsigned char>;

// One row of the table below: openExisting is called with name and forWriting, kind is the refusal
// expected, and what labels the row when a check fails.
struct Refusal {
  const char* what;
  std::string name;
  bool forWriting;
  FileError kind;
};

TEST(PosixFileHandles, EachRefusedOpenHasItsKind) {
  ScopedTempDir dir;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  // The link points at its own name, so following it leads back to itself without end.
  std::filesystem::create_symlink("loop", "loop");
  const Refusal refusals[] = {
      {"a FIFO (no wait for a writer)", "fifo", false, FileError::NoDevice},
      {"a FIFO, for writing (no wait for a reader)", "fifo", true, FileError::NoDevice},
      {"a name too long", std::string(300, 'n'), false, FileError::NameTooLong},
      {"a loop of links", "loop", false, FileError::LinkLoop},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    // Nothing holds the other end of the FIFO, so an open that waited for a peer would hang the
    // test here instead of failing a check. That holds for reading and for writing, hence the two
    // FIFO rows.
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
  // The bits are changed after the file is written, since they would stop an ordinary user's own
  // write as well.
  ASSERT_TRUE(os::makeReadOnly("locked"));
  const bool asOrdinaryUser = os::ignoresPermissions();
  // The folder is handed over along with the file, because the child opens the file by a name
  // inside that folder.
  if (asOrdinaryUser && !os::handToOrdinaryUser({dir.path(), "locked"})) {
    GTEST_SKIP() << "running as root, with no ordinary user to hand the file to";
  }
  // The child's one exit code carries either a FileError or one of these two marks, so both must
  // stay apart from every FileError value and within the 0 to 255 that an exit code can hold.
  constexpr int kNotBecome = 255, kNotReadable = 254;
  // A failed check inside the child would not reach this process's test result, so the child
  // returns codes and the checks follow here.
  const int kind = os::exitCodeInChild([&] {
    // The change of user comes before the opens, as permission is checked at the moment of
    // opening.
    if (asOrdinaryUser && !os::becomeOrdinaryUser()) return kNotBecome;
    // Reading is tried first: once it works, a refusal of the second open comes from the missing
    // write permission and not from a file out of reach.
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
  // A systemCode of 0 means that no system call supplied a code, so the text has to come from the
  // kind alone.
  EXPECT_EQ(fileErrorText(FileStatus{FileError::DeviceError, 0}), "Input/output error");
  EXPECT_EQ(fileErrorText(FileStatus{FileError::Exists, 0}), "File exists");
}

TEST(PosixFileHandles, LetterCaseLookupGivesTheEntrysOwnName) {
  ScopedTempDir dir;
  writeFile("PLAY.DAT", Bytes{1});
  // The result is the spelling stored in the folder, not the spelling asked for.
  EXPECT_EQ(resolveFileName("play.dat"), "PLAY.DAT");
  std::filesystem::create_symlink("nowhere", "dangling");
  EXPECT_TRUE(entryExists("dangling")) << "a link counts whether or not it leads anywhere";
  // Unlike resolveFileName, entryExists takes the name exactly as spelled, so PLAY.DAT does not
  // answer for it.
  EXPECT_FALSE(entryExists("play.dat"));
}

TEST(PosixFileIdentity, LinksAndSpecialFilesAsOneFileOrNone) {
  ScopedTempDir dir;
  writeFile("a", std::string("same"));
  std::filesystem::create_hard_link("a", "hard");
  std::filesystem::create_symlink("a", "soft");
  std::filesystem::create_symlink("missing", "dangling");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  // Each row gives two names and whether they count as one file. A name that leads to no regular
  // file or folder has no identity, so "dangling", "fifo" and "/dev/null" do not match even
  // themselves.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a", "hard", true},
      {"a", "soft", true},
      {"hard", "soft", true},
      {"dangling", "dangling", false},
      {"fifo", "fifo", false},  // a pipe is no file
      {"/dev/null", "/dev/null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
    // The pair is asked in both orders, as the answer must not depend on which name comes first.
    EXPECT_EQ(sameFile(c.b, c.a), c.same);
  }
}

TEST(PosixFileIdentity, CurrentDirectoryIsTheSystemsNameUntilItIsRemoved) {
  ScopedTempDir dir;
  std::string here;
  ASSERT_TRUE(currentDirectory(&here).ok());
  EXPECT_EQ(here, std::filesystem::current_path().string());

  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // The name is absolute because the process now stands inside the folder, where a relative "gone"
  // would be looked up one level too deep.
  std::filesystem::remove(dir.path() + "/gone");
  const FileStatus status = currentDirectory(&here);
  // The process goes back before the checks, so that neither they nor the clean-up of the scratch
  // folder run from a directory that no longer exists.
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(status.kind, FileError::NotFound);
  EXPECT_EQ(fileErrorText(status), "No such file or directory");
}

TEST(PosixFileIdentity, FolderOfFileIsTheAbsoluteNameLessItsLastPart) {
  // The rule works on the text alone, and none of these names has to exist. "../x.wad" in
  // "/home/u" is joined to "/home/u/../x.wad" and gives "/home/u/..", with the dots kept.
  // Separators just before the last part go with it, those further in stay: "/a//b//x.wad" gives
  // "/a//b". After a closing separator the last part is empty, so "/a/b/" gives "/a/b", and the
  // root keeps its single slash.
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

TEST(PosixFileIdentity, LinksLeadIntoAFolderOrOutOfIt) {
  ScopedTempDir dir;
  const std::string top = dir.path();
  std::filesystem::create_directories("root/inner/deeper");
  std::filesystem::create_directory("outside");
  // The target is absolute, since a relative one would be looked up from the folder that holds the
  // link, not from the current directory.
  std::filesystem::create_directory_symlink(top + "/root/inner", "outside/into");
  std::filesystem::create_directory_symlink(top + "/outside", "root/out");
  // Links are followed before ".." is applied: "outside/into/.." goes to root/inner and then up to
  // root, so it is within, while cutting the text would give "outside". For "/" as the root, the
  // name already ends in a separator, and a check that expected another one after it would refuse
  // every folder.
  const struct {
    std::string folder;
    std::string root;
    bool within;
  } cases[] = {
      {"outside/into", "root", true},  // a link that leads inside
      {"outside/into/..", "root", true},
      {"root/out", "root", false},  // a link that leads out
      {"root", "/", true},
      {"/", "/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " in " + c.root);
    EXPECT_EQ(isWithinFolder(c.folder, c.root), c.within);
  }
}

// The mapping contract's archive (mapped_archive.h), for the cases only POSIX
// can show.
class PosixFileMappings : public huevox::testing::MappedArchive {};

TEST_F(PosixFileMappings, APipeIsNotMappable) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Mapping mapping;
  // The size is not 0, because an empty span maps nothing and succeeds without a look at the file.
  EXPECT_EQ(mapShared(FileHandle{ends[0]}, 0, 100, false, &mapping).kind, FileError::NotMappable);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST_F(PosixFileMappings, FileThatShrankUnderTheMappingIsADeviceError) {
  Mapping mapping;
  ASSERT_TRUE(mapShared(opened_.handle, 0, original_.size(), false, &mapping).ok());
  // The mapping keeps its old size while the file now ends at byte 10. Pages wholly past the new
  // end have nothing behind them, and touching one raises SIGBUS.
  std::filesystem::resize_file("archive", 10);
  unsigned sum = 0;
  EXPECT_EQ(guardedSum(mapping.data, mapping.size, 512, sum).kind, FileError::DeviceError);
  // The first 10 bytes are still in the file. Reading them also shows that the guard works again
  // after it has caught a fault.
  EXPECT_TRUE(guardedSum(mapping.data, 10, 1, sum).ok());
  unmap(mapping);
}

FileStatus replace(const std::string& name, const Bytes& bytes, bool replaceExisting) {
  return replaceFile(name, bytes.data(), bytes.size(), replaceExisting);
}

// Counts every entry, names with a leading dot included, so a temporary file left under a hidden
// name shows up too.
int entries(const std::string& folder = ".") {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(PosixFileReplace, NewFileTakesTheNameWithThePlainMode) {
  ScopedTempDir dir;
  // The mask belongs to the whole process, so it is fixed for this one call and then put back.
  // With 022, the usual 0666 for a new file becomes 0644 whatever mask the tests were started
  // with.
  const mode_t mask = ::umask(022);
  EXPECT_TRUE(replace("play.dat", Bytes{1, 2, 3}, false).ok());
  ::umask(mask);
  EXPECT_EQ(readFile("play.dat"), (Bytes{1, 2, 3}));
  struct stat st;
  ASSERT_EQ(::stat("play.dat", &st), 0);
  // st_mode also holds the type of the file; 0777 keeps just the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(entries(), 1) << "no temporary file is left";
}

TEST(PosixFileReplace, ADanglingLinkOfTheNameIsAnExistingEntry) {
  ScopedTempDir dir;
  std::filesystem::create_symlink("nowhere", "dangling");
  // The name counts as taken although the link's target is missing, so a check that followed the
  // link would wrongly find it free.
  EXPECT_EQ(replace("dangling", Bytes{1, 2}, false).kind, FileError::Exists);
  EXPECT_FALSE(std::filesystem::exists("nowhere")) << "nothing was written where it leads";
  EXPECT_EQ(entries(), 1);
}

TEST(PosixFileReplace, AReaderSeesTheOldFileOrTheWholeNewOne) {
  ScopedTempDir dir;
  // The two contents differ in length and in every byte, so a cut, mixed or empty read equals
  // neither of them.
  const Bytes a(1 << 20, 'a');
  const Bytes b(1 << 19, 'b');
  // The first version is in place before the reader starts; without it, an early read would find
  // no file and count as torn.
  ASSERT_TRUE(replace("play.dat", a, false).ok());
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      // The file is opened anew by name on each round, because a stream that stays open would go
      // on reading the file it first opened.
      std::ifstream in("play.dat", std::ios::binary);
      const Bytes seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A failed open yields no bytes and counts as torn too, so this also shows that the name is
      // not missing between two versions.
      if (seen != a && seen != b) ++torn;
    }
  });
  for (int i = 0; i < 20; ++i) {
    // The check must not be a fatal one: returning from here would destroy a thread that has not
    // been joined, which ends the process.
    EXPECT_TRUE(replace("play.dat", i % 2 == 0 ? b : a, true).ok());
  }
  done = true;
  // The join comes before torn is read and before the locals that the thread uses by reference go
  // away.
  reader.join();
  EXPECT_EQ(torn, 0) << "a reader saw part of a file";
  // The loop writes b on even rounds and a on odd ones, so round 19, the last, leaves a.
  EXPECT_EQ(readFile("play.dat"), a);
}

}  // namespace
}  // namespace huevox::platform
