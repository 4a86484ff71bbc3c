// POSIX whole-file replacement behind file_replace.h: mkstemp, fsync, then
// rename (or link, when an existing file must not be replaced).
//
// The temporary file is ".huevox2-PID-XXXXXX" beside the target: short, so
// that any name the folder can hold can be written, and recognisable. Its
// writer holds a lock on it until it has the name or is gone. A writer that
// was killed leaves it behind; the next replacement in that folder removes
// every such file of this user whose process is gone and whose lock is
// free, and nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/file_replace.h"
#include "platform/file_status_posix.h"

namespace huevox::platform {
namespace {

std::string directoryOf(const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

int syncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot sync a directory; the data itself is synced.
  return result == EINVAL ? 0 : result;
}

int writeEverything(int fd, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

constexpr std::string_view kTemporaryPrefix = ".huevox2-";
constexpr std::size_t kUniqueLength = 6;  // mkstemp's XXXXXX

// The writer's process id in a temporary file's name, or 0 when the name is
// not one of ours.
pid_t writerOf(std::string_view entry) {
  if (entry.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
  entry.remove_prefix(kTemporaryPrefix.size());
  const auto dash = entry.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return 0;
  if (entry.size() != dash + 1 + kUniqueLength) return 0;
  long long pid = 0;
  for (char c : entry.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

bool processIsGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporary files in `directory` that writers of this user left
// when they were killed: their process is gone and nobody holds their lock.
void removeLeftTemporaries(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = writerOf(entry->d_name);
    if (writer == 0 || writer == ::getpid() || !processIsGone(writer)) continue;
    const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

int replace(const std::string& name, const unsigned char* bytes, std::size_t size,
            bool replaceExisting) {
  struct stat st;
  if (!replaceExisting && ::lstat(name.c_str(), &st) == 0) return EEXIST;
  const std::string directory = directoryOf(name);
  removeLeftTemporaries(directory);
  std::string temporary = directory + "/" + std::string(kTemporaryPrefix) +
                          std::to_string(::getpid()) + "-" + std::string(kUniqueLength, 'X');
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  // Held until the file is closed: while it is held, or the process lives,
  // no later run takes the file for one that was left behind.
  ::flock(fd, LOCK_EX);
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = writeEverything(fd, bytes, size);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (replaceExisting) {
      if (::rename(temporary.c_str(), name.c_str()) != 0) error = errno;
    } else if (::link(temporary.c_str(), name.c_str()) == 0) {
      // A hard link takes the name only if nobody has taken it meanwhile.
      ::unlink(temporary.c_str());
    } else if (errno == EEXIST) {
      error = EEXIST;
    } else if (::rename(temporary.c_str(), name.c_str()) != 0) {
      // No hard links on this file system: the test above has to do.
      error = errno;
    }
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  return syncDirectory(directory);
}

}  // namespace

FileStatus replaceFile(const std::string& name, const unsigned char* bytes, std::size_t size,
                       bool replaceExisting) {
  return posix::statusFromErrno(replace(name, bytes, size, replaceExisting));
}

}  // namespace huevox::platform
