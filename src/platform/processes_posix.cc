// Programs and scratch folders on POSIX: fork, then in the child only calls
// that are safe between fork and exec (setpgid, dup2, chdir, sigaction,
// execve, write, _exit); a close-on-exec pipe tells the parent whether the
// exec itself failed, so a program that cannot start is told apart from one
// that starts and fails.
//
// A program stands in a process group of its own with a watcher, a second
// child of ours that waits for the end of a pipe only we hold: the pipe
// ends when runProgram is done, or when this process ends, by any signal,
// SIGKILL too, and the watcher then ends the whole group (the program,
// every process it started, itself). So nothing that we started outlives
// us. The signals that the terminal sends our group (a Ctrl-C) and those
// we pass on reach the program's group through us.
//
// POSIX side of a measured run: fork, exec and wait4 for its resource use.
#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace huevox::platform {
namespace {

std::vector<char*> pointersTo(const std::string* first, const std::vector<std::string>& rest) {
  std::vector<char*> pointers;
  if (first != nullptr) pointers.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& item : rest) pointers.push_back(const_cast<char*>(item.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Only reached in the child: tells the parent why and ends.
[[noreturn]] void failChild(int reportFd) {
  const int error = errno;
  while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// The first failure of a removal under removeTree: nftw hands its callback
// no context of the caller's, so the callback keeps it here.
int g_firstRemoveError = 0;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  if (::remove(path) != 0 && g_firstRemoveError == 0) g_firstRemoveError = errno;
  return 0;  // go on: remove as much as can be removed
}

// The held ending signals (holdEndingSignals): the first that came, and
// the process group of the program that runProgram waits for, which the
// handler passes it on to. Read and written by the handler, so of a type it
// may use.
volatile sig_atomic_t g_heldSignal = 0;
volatile sig_atomic_t g_waitedGroup = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void passOnToWaitedGroup(int signal) {
  if (g_waitedGroup > 0) ::kill(-static_cast<pid_t>(g_waitedGroup), signal);
}

void noteEndingSignal(int signal) {
  const int saved = errno;
  if (g_heldSignal == 0) g_heldSignal = signal;
  passOnToWaitedGroup(signal);
  errno = saved;
}

// While runProgram waits: a Ctrl-C or Ctrl-\ goes to the program's group.
void passOnInterrupt(int signal) {
  const int saved = errno;
  passOnToWaitedGroup(signal);
  errno = saved;
}

// Whether `entry` is a scratch folder name of `prefix` whose process is
// gone, as far as this process can see: a run in another PID namespace may
// live under a number that is free here, so this alone decides nothing.
bool namesLeftFolder(const std::string& entry, const std::string& prefix) {
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = entry.substr(prefix.size());
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 7) return false;
  long long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return false;
    pid = pid * 10 + (rest[i] - '0');
  }
  if (pid <= 0 || pid > 0x7FFFFFFF || pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The scratch folders this process made and has not removed, each with the
// descriptor of the folder itself, whose lock says to other runs that its
// maker lives: the lock goes only when the folder is removed or the process
// ends, however it ends.
std::vector<std::pair<std::string, int>>& heldFolders() {
  static std::vector<std::pair<std::string, int>> held;
  return held;
}

// The folder `name` in `parent` opened and locked against every other run,
// or -1; the lock may be waited for only by its maker (`wait`), which waits
// for nothing but a run that is removing it.
int lockFolder(int parent, const char* name, bool wait, struct stat& opened) {
  const int fd =
      ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
  }
  if (locked != 0 || ::fstat(fd, &opened) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the folders of `prefix` in `parent` that this user's runs left
// when they were killed: no live run holds their lock.
void removeLeftFolders(const std::string& parent, const std::string& prefix) {
  DIR* dir = ::opendir(parent.c_str());
  if (dir == nullptr) return;
  const int folder = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!namesLeftFolder(entry->d_name, prefix)) continue;
    struct stat named;
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(named.st_mode) || named.st_uid != ::geteuid()) {
      continue;
    }
    struct stat opened;
    const int fd = lockFolder(folder, entry->d_name, false, opened);
    if (fd < 0) continue;
    // Removed while the lock is ours: the run that made it a moment ago
    // and waits for the lock then finds it gone, and makes another.
    if (sameEntry(opened, named)) removeTree(parent + "/" + entry->d_name);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

std::vector<std::string> searchDirectories() {
  const char* value = std::getenv("PATH");
  const std::string path = value != nullptr ? value : "";
  std::vector<std::string> directories;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (end > start && path[start] == '/') directories.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

std::string searchPathValue(const std::vector<std::string>& directories) {
  if (directories.empty()) return "/usr/bin:/bin";
  std::string value;
  for (const std::string& directory : directories) {
    value += (value.empty() ? "" : ":") + directory;
  }
  return value;
}

std::optional<std::string> findExecutable(std::string_view name,
                                          const std::vector<std::string>& directories) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  for (const std::string& directory : directories) {
    if (directory.empty() || directory[0] != '/') continue;
    const std::string candidate = directory + "/" + std::string(name);
    struct stat status {};
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::string> absolutePath(const std::string& name, std::string& error) {
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string result(resolved);
  std::free(resolved);
  return result;
}

namespace {

// What the child of runProgram needs, all of it built before the fork.
struct ChildStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  const char* directory;
  int input, output;            // its standard input, and its output and error
  int reportRead, reportWrite;  // the pipe that tells an exec's failure
  pid_t group;                  // the watcher's process group, which it joins
};

// The child between the fork and the exec: only calls that are safe there.
[[noreturn]] void startChild(const ChildStart& start) {
  ::close(start.reportRead);
  if (::setpgid(0, start.group) != 0) failChild(start.reportWrite);
  if (::dup2(start.input, 0) < 0 || ::dup2(start.output, 1) < 0 || ::dup2(start.output, 2) < 0) {
    failChild(start.reportWrite);
  }
  if (::chdir(start.directory) != 0) failChild(start.reportWrite);
  // Our own dispositions and mask are no business of the program's.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCHLD}) {
    ::sigaction(signal, &byDefault, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(start.program, start.argv, start.envp);
  failChild(start.reportWrite);
}

// As system(3) does: while the program runs, a Ctrl-C or Ctrl-\ at the
// terminal ends the program (in its own group, it has it from us) but not
// us, so that we can clean up after it and say what happened. At the end
// no program is waited for any more.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction passOn {};
    passOn.sa_handler = passOnInterrupt;
    sigemptyset(&passOn.sa_mask);
    ::sigaction(SIGINT, &passOn, &oldInterrupt_);
    ::sigaction(SIGQUIT, &passOn, &oldQuit_);
  }
  ~InterruptsIgnored() {
    g_waitedGroup = 0;
    ::sigaction(SIGINT, &oldInterrupt_, nullptr);
    ::sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldQuit_ {};
};

// Starts the child with the held signals blocked, so that none comes
// between the fork and the note of the program to pass it on to; one that
// came before is passed on once it runs. The child's id, or -1 with errno.
pid_t forkHoldingSignals(const ChildStart& start) {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int signal : kEndingSignals) sigaddset(&ending, signal);
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  const pid_t child = ::fork();
  if (child == 0) startChild(start);
  const int forkError = errno;
  if (child > 0) {
    ::setpgid(child, start.group);  // the child's own call may come later
    g_waitedGroup = start.group;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (child > 0 && g_heldSignal != 0) ::kill(-start.group, g_heldSignal);
  errno = forkError;
  return child;
}

// Closes the descriptors from `first` to `last`, both included: in one call
// where the system has close_range(2), else one by one.
void closeDescriptors(int first, int last) {
  if (first > last) return;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0u) ==
      0) {
    return;
  }
#endif
  for (int fd = first; fd <= last; ++fd) ::close(fd);
}

// The watcher, in the process group that it leads: it keeps none of our
// descriptors but the end of the lifeline, ignores the signals that end
// the program (we pass those on to the group, the watcher too), and once
// the lifeline ends, ends the group, itself with it.
[[noreturn]] void watchGroup(int lifeline, int descriptors) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
    ::sigaction(signal, &ignore, nullptr);
  }
  ::setpgid(0, 0);
  closeDescriptors(0, lifeline - 1);
  closeDescriptors(lifeline + 1, descriptors - 1);
  char byte = 0;
  while (::read(lifeline, &byte, 1) < 0 && errno == EINTR) {
  }
  ::kill(0, SIGKILL);
  ::_exit(0);
}

// The descriptors a watcher closes: those below the limit of open files
// (as many as 65536).
int descriptorsToClose() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > 65536) {
    return 65536;
  }
  return static_cast<int>(limit.rlim_cur);
}

// A watcher of a new process group, ended when `lifeline` (the write end
// of a pipe whose read end is `watched`, both ours) is closed; the read end
// is closed here. Its id (the group's), or -1 with errno.
pid_t startWatcher(int watched, int lifeline) {
  const int descriptors = descriptorsToClose();
  const pid_t watcher = ::fork();
  if (watcher == 0) {
    ::close(lifeline);
    watchGroup(watched, descriptors);
  }
  const int forkError = errno;
  if (watcher > 0) ::setpgid(watcher, watcher);  // the watcher's own call may come later
  ::close(watched);
  errno = forkError;
  return watcher;
}

// Ends the program's group (whatever of it is left) by ending its lifeline,
// and waits for the watcher.
void endGroup(pid_t watcher, int lifeline) {
  ::close(lifeline);
  int status = 0;
  while (::waitpid(watcher, &status, 0) < 0 && errno == EINTR) {
  }
}

// The error number of an exec that failed, as the child reported it on the
// pipe (closed here); 0 when the exec succeeded and closed the pipe.
int execError(int reportRead) {
  int childError = 0;
  ssize_t got = 0;
  do {
    got = ::read(reportRead, &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(reportRead);
  return got == static_cast<ssize_t>(sizeof childError) ? childError : 0;
}

// How a program that ran ended, from its wait status.
ProgramEnd endOf(int status) {
  ProgramEnd end;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
    const char* words = ::strsignal(end.signal);
    end.signalName = words != nullptr ? words : "signal " + std::to_string(end.signal);
  }
  return end;
}

// Runs the child of `start` in its watcher's group and waits for it; the
// descriptors that only the child keeps are closed here.
ProgramEnd runInGroup(const ChildStart& start) {
  ProgramEnd end;
  const InterruptsIgnored ignored;
  const pid_t child = forkHoldingSignals(start);
  const int forkError = errno;
  ::close(start.reportWrite);
  closeQuietly(start.input);
  closeQuietly(start.output);
  if (child < 0) {
    ::close(start.reportRead);
    end.startError = std::strerror(forkError);
    return end;
  }
  const int childError = execError(start.reportRead);
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  const int waitError = errno;
  if (childError != 0 || waited < 0) {
    end.startError = std::strerror(childError != 0 ? childError : waitError);
    return end;
  }
  return endOf(status);
}

}  // namespace

ProgramEnd runProgram(const ProgramRun& run) {
  ProgramEnd end;
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output =
      ::open(run.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  int report[2] = {-1, -1};
  int lifeline[2] = {-1, -1};
  if (input < 0 || output < 0 || ::pipe2(report, O_CLOEXEC) != 0 ||
      ::pipe2(lifeline, O_CLOEXEC) != 0) {
    end.startError = std::strerror(errno);
    for (int fd : {input, output, report[0], report[1]}) closeQuietly(fd);
    return end;
  }
  std::vector<char*> argv = pointersTo(&run.program, run.arguments);
  std::vector<char*> envp = pointersTo(nullptr, run.environment);
  const pid_t watcher = startWatcher(lifeline[0], lifeline[1]);
  if (watcher < 0) {
    end.startError = std::strerror(errno);
    for (int fd : {input, output, report[0], report[1], lifeline[1]}) closeQuietly(fd);
    return end;
  }
  const ChildStart start{
      run.program.c_str(), argv.data(), envp.data(), run.workingDirectory.c_str(), input, output,
      report[0],           report[1],   watcher};
  end = runInGroup(start);
  endGroup(watcher, lifeline[1]);
  return end;
}

void holdEndingSignals() {
  struct sigaction note {};
  note.sa_handler = noteEndingSignal;
  sigemptyset(&note.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&note.sa_mask, signal);
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    if (old.sa_handler != SIG_IGN) ::sigaction(signal, &note, nullptr);
  }
}

bool heldSignalCame() {
  return g_heldSignal != 0;
}

void endByHeldSignal() {
  const int signal = g_heldSignal;
  if (signal == 0) return;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached
}

std::optional<std::string> makeScratchDirectory(const std::string& prefix, std::string& error) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string parent = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  removeLeftFolders(parent, prefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = parent + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {  // made with mode 0700
      error = "cannot make a scratch folder in " + parent + ": " + std::strerror(errno);
      return std::nullopt;
    }
    struct stat opened;
    const int fd = lockFolder(AT_FDCWD, pattern.c_str(), true, opened);
    if (fd < 0) {
      error = "cannot lock the scratch folder " + pattern + ": " + std::strerror(errno);
      ::rmdir(pattern.c_str());
      return std::nullopt;
    }
    struct stat named;
    if (::lstat(pattern.c_str(), &named) == 0 && sameEntry(opened, named)) {
      heldFolders().emplace_back(pattern, fd);
      return pattern;
    }
    ::close(fd);  // another run took it for a left one before we had the lock
  }
  error = "cannot make a scratch folder in " + parent + ": " + std::strerror(EEXIST);
  return std::nullopt;
}

bool removeTree(const std::string& directory) {
  g_firstRemoveError = 0;
  const bool removed = ::nftw(directory.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0 &&
                       g_firstRemoveError == 0;
  auto& held = heldFolders();
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->first == directory) {
      ::close(it->second);
      held.erase(it);
      break;
    }
  }
  return removed;
}

namespace {

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

MeasuredRun runMeasured(const std::vector<std::string>& command) {
  MeasuredRun run;
  if (command.empty()) {
    run.failure = std::strerror(EINVAL);
    return run;
  }
  // Built before the fork: the child only calls what is safe there.
  std::vector<char*> arguments;
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    run.failure = std::strerror(errno);
    return run;
  }
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0) ::_exit(127);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      run.failure = std::strerror(errno);
      return run;
    }
  }
  run.exited = WIFEXITED(status);
  run.exitStatus = run.exited ? WEXITSTATUS(status) : 0;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.peakMemoryKiB = usage.ru_maxrss;  // in KiB on Linux
  run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return run;
}

}  // namespace huevox::platform
