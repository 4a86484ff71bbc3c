// POSIX whole-file replacement behind file_replace.h: mkstemp, fsync, then
// rename (or link, when an existing file must not be replaced).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::string baseOf(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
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

int replace(const std::string& name, const unsigned char* bytes, std::size_t size,
            bool replaceExisting) {
  struct stat st;
  if (!replaceExisting && ::lstat(name.c_str(), &st) == 0) return EEXIST;
  const std::string directory = directoryOf(name);
  std::string temporary = directory + "/." + baseOf(name) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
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
