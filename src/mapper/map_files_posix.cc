// The file calls of huevox2-map. Reads go through the platform layer, like
// huevox2's; the atomic write needs a few calls of its own (mkstemp, fsync,
// link, rename) that huevox2 never makes.
#include "map_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/probe.h"
#include "platform/file_handles.h"

namespace huevox::mapper {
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

int writeAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::optional<std::string> defaultArchiveName() {
  if (fileExists("doom.wad")) return platform::resolveName("doom.wad");
  if (fileExists("Doom2.wad")) return platform::resolveName("doom2.wad");
  return std::nullopt;
}

std::string defaultMapName() {
  return platform::resolveName("play.dat");
}

std::string resolveUserName(const std::string& name) {
  return platform::resolveName(name);
}

bool pathExists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error) {
  const platform::OpenResult opened = platform::openExisting(name, false);
  if (opened.fd < 0) {
    error = std::strerror(opened.error);
    return false;
  }
  std::int64_t size = 0;
  int failure = platform::fileSize(opened.fd, &size);
  if (failure == 0) {
    bytes.resize(static_cast<std::size_t>(size));
    const long got = platform::readAt(opened.fd, bytes.data(), bytes.size(), 0);
    if (got < 0) {
      failure = static_cast<int>(-got);
    } else if (static_cast<std::size_t>(got) != bytes.size()) {
      failure = EIO;  // the file shrank while we read it
    }
  }
  platform::closeFile(opened.fd);
  if (failure != 0) error = std::strerror(failure);
  return failure == 0;
}

int writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                        bool replace) {
  if (!replace && pathExists(name)) return EEXIST;
  const std::string directory = directoryOf(name);
  std::string temporary = directory + "/." + baseOf(name) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (replace) {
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

}  // namespace huevox::mapper
