// Tests of file access that need a second process (fork) or another user:
// the permission bits of a file opened for writing, and the lock that keeps
// a second writer away. POSIX only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "services/files.h"
#include "test_support.h"

namespace huevox {
namespace {

using testing::CapturedConsole;
using testing::readFile;
using testing::ScopedTempDir;
using testing::writeFile;
using Bytes = std::vector<unsigned char>;

Bytes counting(int n) {
  Bytes bytes;
  for (int i = 1; i <= n; ++i) bytes.push_back(static_cast<unsigned char>(i));
  return bytes;
}

class FilesAcrossProcesses : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
  CapturedConsole console_;
};

// Runs `body` in a child process and returns the low byte of the code the
// run ended with there (0 when it did not end), or -1 when the child could
// not run.
int codeInChild(const std::function<void()>& body, const std::function<bool()>& prepare = {}) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (prepare && !prepare()) ::_exit(255);
    int code = 0;
    try {
      body();
    } catch (const RunEnded& end) {
      code = end.code & 0xFF;
    }
    ::_exit(code);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(FilesAcrossProcesses, ReadOnlyFileOpenedForWritingIsPathFileAccessError) {
  writeFile("doom.wad", counting(10));
  ASSERT_EQ(::chmod("doom.wad", 0444), 0);
  std::function<bool()> prepare;
  if (::geteuid() == 0) {
    // Permission bits do not stop root: open it as an ordinary user.
    constexpr uid_t kNobody = 65534;
    if (::chown(dir_.path().c_str(), kNobody, kNobody) != 0 ||
        ::chown("doom.wad", kNobody, kNobody) != 0) {
      GTEST_SKIP() << "running as root and cannot hand the file to an ordinary user";
    }
    prepare = [] { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; };
  }
  const int code = codeInChild([] { openForWriting(1, "doom.wad"); }, prepare);
  if (code == 255) GTEST_SKIP() << "cannot drop root privileges here";
  EXPECT_EQ(code, errors::kPathFileAccessError & 0xFF);
  EXPECT_EQ(readFile("doom.wad"), counting(10));
  // Reading it is fine.
  EXPECT_EQ(codeInChild([] { openForReading(1, "doom.wad"); }, prepare), 0);
}

TEST_F(FilesAcrossProcesses, SecondWriterFromAnotherProcessIsPermissionDenied) {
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

}  // namespace
}  // namespace huevox
