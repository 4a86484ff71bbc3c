// POSIX whole-file replacement behind file_replace.h: mkstemp, fsync, then
// rename (or link, when an existing file must not be replaced).
//
// The temporary file is ".huevox2-PID-XXXXXX" beside the target: short, so
// that any name the folder can hold can be written, and recognisable. Its
// writer holds a lock on it from the moment it is made until it has taken
// the name or is gone. A writer that was killed leaves it behind; the next
// replacement in that folder removes every such file of this user whose
// lock is free (and whose process, as far as this one can see, is gone),
// and nothing else. The lock decides: a process number says nothing about
// a writer in another PID namespace that shares the folder.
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

bool sameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files in `directory` that writers of this user left
// when they were killed: nobody holds their lock. The entry is looked at
// before it is opened, and opened without waiting, so that a FIFO or a
// device of such a name (anyone may make one in a shared folder such as
// /tmp) is passed over rather than waited on.
void removeLeftTemporaries(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  const int folder = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = writerOf(entry->d_name);
    if (writer == 0 || writer == ::getpid() || !processIsGone(writer)) continue;
    struct stat named;
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) {
      continue;
    }
    const int fd =
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && sameEntry(opened, named) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameEntry(opened, named)) {
      // Removed while the lock is ours, so a writer that made the file a
      // moment ago finds, once it has the lock, that its file lost its name.
      ::unlinkat(folder, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// A new temporary file beside `name`, locked: its descriptor, or -1 with
// errno set. A run that cleans up may take such a file for a left one in
// the moment between its making and its lock; the file is then made again.
int makeLockedTemporary(const std::string& directory, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = directory + "/" + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                std::string(kUniqueLength, 'X');
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return -1;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      errno = error;
      return -1;
    }
    struct stat mine;
    struct stat named;
    if (::fstat(fd, &mine) == 0 && ::lstat(temporary.c_str(), &named) == 0 &&
        sameEntry(mine, named)) {
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

int replace(const std::string& name, const unsigned char* bytes, std::size_t size,
            bool replaceExisting) {
  struct stat st;
  if (!replaceExisting && ::lstat(name.c_str(), &st) == 0) return EEXIST;
  const std::string directory = directoryOf(name);
  removeLeftTemporaries(directory);
  std::string temporary;
  const int fd = makeLockedTemporary(directory, temporary);
  if (fd < 0) return errno;
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = writeEverything(fd, bytes, size);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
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
  if (error != 0) ::unlink(temporary.c_str());
  // The lock goes with the descriptor, once the file has its name or is
  // gone; what it holds was synced above, so its closing decides nothing.
  ::close(fd);
  if (error != 0) return error;
  return syncDirectory(directory);
}

}  // namespace

FileStatus replaceFile(const std::string& name, const unsigned char* bytes, std::size_t size,
                       bool replaceExisting) {
  return posix::statusFromErrno(replace(name, bytes, size, replaceExisting));
}

}  // namespace huevox::platform
