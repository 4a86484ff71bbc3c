// The POSIX side's own cases of running programs (processes_test.cc has the
// contract of every system): real programs started with their arguments,
// environment and folder, statuses and signals, the search path, and a
// scratch folder's rights and links.
//
// Measured runs of small system programs: how each ended, where its
// standard streams lead, and its peak memory and processor time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/processes.h"
#include "test_support.h"

namespace huevox::platform {
namespace {

using huevox::testing::readText;
using huevox::testing::ScopedEnvironment;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

// The fields are filled by position: program, arguments, environment, working directory, output
// file. The last two are both plain strings, so swapping them would still compile. Tests read the
// output back as "out.txt", relative to the scratch folder, which is their current directory too.
ProgramRun runOf(const std::string& program, std::vector<std::string> arguments,
                 const ScopedTempDir& dir) {
  return {program, std::move(arguments), {"ONLY=this"}, dir.path(), dir.path() + "/out.txt"};
}

TEST(PosixPrograms, ArgumentsReachTheProgramAsTheyStandWithNoShellBetween) {
  ScopedTempDir dir;
  // printf repeats its format for each argument left over, so every argument comes out on a line
  // of its own between angle brackets. A shell in between would have expanded $HOME and *, and
  // split the line at the semicolon.
  const ProgramEnd end = runProgram(
      runOf("/usr/bin/printf", {"<%s>\\n", "a b", "'q'\"", "$HOME", "; rm -rf x", "*"}, dir));
  ASSERT_EQ(end.startError, "");
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(readText("out.txt"), "<a b>\n<'q'\">\n<$HOME>\n<; rm -rf x>\n<*>\n");
}

TEST(PosixPrograms, TheEnvironmentIsExactlyTheOneGivenAndTheDirectoryIsTheOneNamed) {
  ScopedTempDir dir;
  std::filesystem::create_directory("inner dir");
  ProgramRun run = runOf("/usr/bin/env", {}, dir);
  run.workingDirectory = dir.path() + "/inner dir";
  // env prints its whole environment, so a single variable inherited from the test process would
  // add a line to the output and fail the comparison.
  ASSERT_EQ(runProgram(run).exitStatus, 0);
  EXPECT_EQ(readText("out.txt"), "ONLY=this\n");

  ASSERT_EQ(runProgram(runOf("/bin/pwd", {}, dir)).exitStatus, 0);
  // The folder's path may itself lead through a symbolic link, and pwd, given no PWD, prints the
  // resolved one. Hence the canonical form on the expected side.
  EXPECT_EQ(readText("out.txt"), std::filesystem::canonical(dir.path()).string() + "\n");
  run = runOf("/bin/pwd", {}, dir);
  run.workingDirectory = dir.path() + "/inner dir";
  ASSERT_EQ(runProgram(run).exitStatus, 0);
  EXPECT_EQ(readText("out.txt"), std::filesystem::canonical("inner dir").string() + "\n");
}

TEST(PosixPrograms, StatusSignalAndFailureToStartAreToldApart) {
  ScopedTempDir dir;
  ProgramEnd end = runProgram(runOf("/bin/sh", {"-c", "exit 3"}, dir));
  EXPECT_EQ(end.startError, "");
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitStatus, 3);

  end = runProgram(runOf("/bin/sh", {"-c", "kill -TERM $$"}, dir));
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_EQ(end.signalName, "Terminated");

  end = runProgram(runOf(dir.path() + "/missing", {}, dir));
  EXPECT_EQ(end.startError, "No such file or directory");
  EXPECT_FALSE(end.exited);

  // Here the program is an ordinary system one and only the working directory is missing; that too
  // must be told as a failure to start, not as an exit status.
  ProgramRun run = runOf("/bin/true", {}, dir);
  run.workingDirectory = dir.path() + "/missing";
  EXPECT_EQ(runProgram(run).startError, "No such file or directory");
}

TEST(PosixPrograms, AnInterruptEndsTheProgramButNotUsAndOurHandlingComesBack) {
  ScopedTempDir dir;
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  // The program interrupts its parent and then itself, as a Ctrl-C at the
  // terminal reaches both.
  const ProgramEnd end =
      runProgram(runOf("/bin/sh", {"-c", "kill -INT $PPID; kill -INT $$; sleep 5"}, dir));
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, SIGINT);
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  // Compared with the action read before the run, so a run that left SIGINT ignored or handled
  // differently would show here.
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(PosixPrograms, StandardInputIsEmptyAndBothOutputsGoToTheFile) {
  ScopedTempDir dir;
  // cat ends at once only if its input is already at its end. Both echoes must share one file
  // position: with two separate ones, "err" would be written over "out" instead of after it.
  const ProgramEnd end = runProgram(runOf("/bin/sh", {"-c", "cat; echo out; echo err >&2"}, dir));
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(readText("out.txt"), "out\nerr\n");
}

// Whether the process `pid` has ended: gone, or a zombie that its new
// parent has yet to reap.
bool ended(pid_t pid) {
  // The text reads like "812 (sleep) Z 1 ...". The name in parentheses may itself hold a
  // parenthesis, so the state is looked for after the last one.
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const auto state = stat.rfind(')');
  return stat.empty() || (state != std::string::npos && stat.compare(state, 3, ") Z") == 0);
}

// Whether all of `pids` end within `seconds`.
bool allEndWithin(const std::vector<pid_t>& pids, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Tested before the clock, so the processes are looked at once even when no time is allowed.
    // An empty list counts as ended at once, which is why callers first assert how many ids they
    // have.
    if (std::all_of(pids.begin(), pids.end(), ended)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The process ids written into `name`, once there are `count` of them
// (within 10 s).
std::vector<pid_t> writtenIds(const std::string& name, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<pid_t> ids;
  while (ids.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::string written = readText(name);
    // The file may be read while a line is half written: "812\n81" is cut to "812\n", so 81 is not
    // taken for a process id. With no newline yet, npos + 1 wraps to 0 and nothing is kept.
    std::istringstream text(written.substr(0, written.rfind('\n') + 1));  // whole lines only
    // Each pass reads the file from its start again, so the ids of the pass before must go or they
    // would be counted twice.
    ids.clear();
    for (pid_t id = 0; text >> id;) ids.push_back(id);
  }
  // After the deadline this may hold fewer than `count` ids; the caller has to check.
  return ids;
}

// A program that starts two more (its own helpers, as an engine starts its
// shell and cat) and waits: each ends with the run, whether it ends
// itself, or we end by SIGKILL while it runs.
constexpr const char* kStartsHelpers =
    "sleep 30 & echo $! >>ids; sh -c 'echo $$ >>ids; exec sleep 30' & echo $$ >>ids; ";

TEST(PosixPrograms, WhatAProgramStartsEndsWithItsRun) {
  ScopedTempDir dir;
  // The final sleep 0.2 gives the helpers time to write their ids before the shell exits. The
  // three ids are the background sleep, the inner sh (exec keeps its id) and the outer shell.
  const ProgramEnd end =
      runProgram(runOf("/bin/sh", {"-c", std::string(kStartsHelpers) + "sleep 0.2"}, dir));
  EXPECT_TRUE(end.exited);
  const std::vector<pid_t> ids = writtenIds(dir.path() + "/ids", 3);
  ASSERT_EQ(ids.size(), 3u);
  // Left alone, both helpers would sleep for 30 s, so ending within 0.15 s means that the run
  // ended them.
  EXPECT_TRUE(allEndWithin(ids, 0.15)) << "a helper outlived the run";
}

TEST(PosixPrograms, WhatAProgramStartsEndsWithUsEvenBySigkill) {
  ScopedTempDir dir;
  const pid_t us = ::fork();
  ASSERT_GE(us, 0);
  // The forked copy plays the part of "us". Its shell waits for both helpers, so the run is still
  // going when SIGKILL comes. Should it return after all, _exit leaves without running the copy's
  // destructors or the remaining tests.
  if (us == 0) {
    runProgram(runOf("/bin/sh", {"-c", std::string(kStartsHelpers) + "wait"}, dir));
    ::_exit(0);
  }
  // Read before the kill, so that all three processes are known to have started.
  const std::vector<pid_t> ids = writtenIds(dir.path() + "/ids", 3);
  ::kill(us, SIGKILL);
  int status = 0;
  ::waitpid(us, &status, 0);
  // Asserted only after the copy is killed and reaped, as a failed assertion returns from the test
  // and would leave it running.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_TRUE(allEndWithin(ids, 0.15)) << "a process of the run outlived us";
}

TEST(PosixPrograms, FindExecutableTriesTheDirectoriesInOrder) {
  ScopedTempDir dir;
  for (const char* name : {"a", "b", "c"}) std::filesystem::create_directory(name);
  writeFile("a/tool", "not executable");
  writeFile("b/tool", "#!/bin/sh\n");
  writeFile("c/tool", "#!/bin/sh\n");
  ::chmod("b/tool", 0755);
  ::chmod("c/tool", 0755);
  // A folder with its execute bits set, so that the permission bits alone cannot make it pass for
  // a program.
  std::filesystem::create_directory("a/dir");
  ::chmod("a/dir", 0755);
  const std::string here = dir.path();
  // a/tool comes first but lacks the execute right, so the search goes on; b/tool then wins over
  // c/tool by order alone.
  EXPECT_EQ(findExecutable("tool", {here + "/a", here + "/b", here + "/c"}), here + "/b/tool");
  EXPECT_EQ(findExecutable("tool", {"/nowhere", here + "/c"}), here + "/c/tool");
  EXPECT_EQ(findExecutable("dir", {here + "/a"}), std::nullopt);
}

TEST(PosixPrograms, OnlyTheAbsoluteDirectoriesOfPathCount) {
  struct Case {
    const char* path;
    std::vector<std::string> directories;
    const char* passedOn;
  };
  // The second value splits into "bin", "", ".", "/opt/x y/bin" and "", of which only the fourth
  // is absolute. When no entry is left, the value passed on is a fixed default rather than an
  // empty one.
  const Case cases[] = {
      {"/usr/local/bin:/usr/bin", {"/usr/local/bin", "/usr/bin"}, "/usr/local/bin:/usr/bin"},
      {"bin::.:/opt/x y/bin:", {"/opt/x y/bin"}, "/opt/x y/bin"},
      {"", {}, "/usr/bin:/bin"},
      {".:bin", {}, "/usr/bin:/bin"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment path("PATH", c.path);
    EXPECT_EQ(searchDirectories(), c.directories) << c.path;
    EXPECT_EQ(searchPathValue(searchDirectories()), c.passedOn) << c.path;
  }
}

TEST(PosixPrograms, RemoveTreeTakesEverythingUnderItButNothingALinkPointsAt) {
  ScopedTempDir dir;
  writeFile("outside", "keep");
  std::string error;
  const auto scratch = makeScratchDirectory("huevox2-test-", error);
  ASSERT_TRUE(scratch) << error;
  struct stat status {};
  ASSERT_EQ(::stat(scratch->c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  std::filesystem::create_directories(*scratch + "/deep/er");
  writeFile(*scratch + "/deep/er/file", "x");
  std::filesystem::create_symlink(dir.path() + "/outside", *scratch + "/link");
  // This link leads to the folder that holds "outside": a removal that followed it would delete
  // that file, and the check on its text below would fail.
  std::filesystem::create_directory_symlink(dir.path(), *scratch + "/up");
  EXPECT_TRUE(removeTree(*scratch));
  EXPECT_FALSE(std::filesystem::exists(*scratch));
  EXPECT_EQ(readText("outside"), "keep");
  EXPECT_FALSE(removeTree(*scratch));
}

// What tells another run that the folder's maker lives, in whatever PID
// namespace it runs: the lock on the folder, held until the folder is gone.
TEST(PosixPrograms, AScratchFolderIsLockedUntilItIsRemoved) {
  ScopedTempDir dir;
  ScopedEnvironment tmpdir("TMPDIR", dir.path());
  std::string error;
  const auto scratch = makeScratchDirectory("huevox2-test-", error);
  ASSERT_TRUE(scratch) << error;
  // flock locks belong to the open file description, not to the process, so this second opening
  // competes with the holder's even though both are in one process.
  const int other = ::open(scratch->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // LOCK_NB makes a held lock an immediate error; without it the call would wait for a lock that
  // this same thread has yet to release.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "nobody holds its lock";
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_TRUE(removeTree(*scratch));
  // The descriptor still refers to the folder after its name is gone, so the lock can be tried
  // once more.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "its lock outlived it";
  ::close(other);
}

TEST(MeasuredRun, TellsHowTheProgramEnded) {
  const struct {
    const char* what;
    std::vector<std::string> command;
    bool exited;
    int exitStatus;
    int signal;
  } cases[] = {
      {"success", {"/bin/sh", "-c", "exit 0"}, true, 0, 0},
      {"a failure", {"/bin/sh", "-c", "exit 3"}, true, 3, 0},
      {"a signal", {"/bin/sh", "-c", "kill -9 $$"}, false, 0, 9},
      {"no such program", {"/nonexistent/program"}, true, 127, 0},
      {"a name is not looked up", {"sh", "-c", "exit 0"}, true, 127, 0},
  };
  // A program that cannot be started counts as exited with 127, the shell's convention, and
  // `failure` stays empty. This differs from runProgram, which reports it in startError.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeasuredRun run = runMeasured(c.command);
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.exited, c.exited);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(run.signal, c.signal);
  }
}

TEST(MeasuredRun, StandardInputAndOutputAreTheNullDevice) {
  // The null device is a character device that is at its end at once, so `read` must fail; the
  // shell's status is 0 only if all three checks hold.
  const MeasuredRun run =
      runMeasured({"/bin/sh", "-c", "test -c /dev/stdin && test -c /dev/stdout && ! read line"});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(MeasuredRun, PeakMemoryAndTimeAreTheChilds) {
  // A shell that holds 32 MiB in a variable.
  const MeasuredRun big =
      runMeasured({"/bin/sh", "-c", "x=$(head -c 33554432 /dev/zero | tr '\\0' a)"});
  // tr turns the null bytes into letters because a shell variable cannot hold nulls. 33554432
  // bytes are 32768 KiB, the least peak expected below.
  ASSERT_TRUE(big.exited);
  ASSERT_EQ(big.exitStatus, 0);
  EXPECT_GE(big.peakMemoryKiB, 32 * 1024);
  EXPECT_GT(big.processorSeconds, 0.0);
  // An empty command is the caller's error, so it is told in `failure` and not as status 127.
  EXPECT_EQ(runMeasured({}).failure, "Invalid argument") << "no program to run";
}

}  // namespace
}  // namespace huevox::platform
