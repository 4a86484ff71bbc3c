// POSIX file services behind file_handles.h and file_error.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_handles.h"
#include "platform/file_status_posix.h"
#include "platform/name_case.h"

namespace huevox::platform {

namespace posix {

namespace {

// Error numbers and their kinds. Looked up both ways: an error number by its
// first row, a kind by its first row (the number that stands for it).
constexpr struct {
  int error;
  FileError kind;
} kKinds[] = {
    {ENOENT, FileError::NotFound},
    {ENOTDIR, FileError::NotADirectory},
    {ENAMETOOLONG, FileError::NameTooLong},
    {ELOOP, FileError::LinkLoop},
    {EISDIR, FileError::IsADirectory},
    {EACCES, FileError::AccessDenied},
    {EPERM, FileError::AccessDenied},
    {EROFS, FileError::ReadOnly},
    {ENOSPC, FileError::DiskFull},
    {EDQUOT, FileError::DiskFull},
    {EFBIG, FileError::DiskFull},
    {EIO, FileError::DeviceError},
    {ENODEV, FileError::NoDevice},
    {ENXIO, FileError::NoDevice},
    {ENODEV, FileError::NotMappable},
    {EWOULDBLOCK, FileError::Locked},
    {EEXIST, FileError::Exists},
    {EINVAL, FileError::InvalidArgument},
};

}  // namespace

FileStatus statusFromErrno(int error) {
  if (error == 0) return {};
  for (const auto& row : kKinds) {
    if (row.error == error) return {row.kind, error};
  }
  return {FileError::Other, error};
}

bool injectedFault(FileStatus* status) {
  int code = 0;
  if (!platform::injectedFault(&code)) return false;
  *status = statusFromErrno(code != 0 ? code : EIO);
  return true;
}

}  // namespace posix

namespace {

using posix::injectedFault;
using posix::statusFromErrno;

int descriptor(FileHandle file) {
  return static_cast<int>(file.value);
}

FileStatus lastError() {
  return statusFromErrno(errno);
}

}  // namespace

std::string fileErrorText(const FileStatus& status) {
  if (status.systemCode != 0) return std::strerror(status.systemCode);
  // A failure that the layers above found themselves: the error number that
  // stands for its kind.
  for (const auto& row : posix::kKinds) {
    if (row.kind == status.kind) return std::strerror(row.error);
  }
  return status.kind == FileError::None ? std::strerror(0) : "Unknown error";
}

std::string resolveName(std::string_view name) {
  std::string exact(name);
  if (name.empty() || name.find('/') != std::string_view::npos) return exact;
  if (entryExists(exact)) return exact;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return exact;
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir)) {
    if (namesEqualIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty()) return exact;
  return *std::min_element(matches.begin(), matches.end());
}

std::string_view folderSeparators() {
  return "/";
}

bool entryExists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

OpenResult openExisting(const std::string& name, bool forWriting) {
  OpenResult result;
  if (injectedFault(&result.status)) return result;
  // Opened without waiting, so that a FIFO of the name cannot hang us; only
  // regular files are taken.
  const int fd =
      ::open(name.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    result.status = lastError();
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.status = lastError();
    ::close(fd);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = statusFromErrno(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
    return result;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result.handle.value = fd;
  return result;
}

namespace {

// Moves `count` bytes at `offset` with pread or pwrite, going on after a
// partial transfer or a signal; short only at the end of the file.
template <typename Bytes, typename Transfer>
TransferResult transferAll(FileHandle file, Bytes* bytes, std::size_t count, std::int64_t offset,
                           Transfer transfer) {
  TransferResult result;
  if (injectedFault(&result.status)) return result;
  while (result.count < count) {
    const ssize_t n = transfer(descriptor(file), bytes + result.count, count - result.count,
                               static_cast<off_t>(offset + result.count));
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = lastError();
      return result;
    }
    if (n == 0) break;
    result.count += static_cast<std::size_t>(n);
  }
  return result;
}

}  // namespace

TransferResult readAtOffset(FileHandle file, void* target, std::size_t count, std::int64_t offset) {
  return transferAll(file, static_cast<unsigned char*>(target), count, offset, ::pread);
}

TransferResult writeAtOffset(FileHandle file, const void* source, std::size_t count,
                             std::int64_t offset) {
  return transferAll(file, static_cast<const unsigned char*>(source), count, offset, ::pwrite);
}

namespace {

// Programs lock a file in one of two ways that do not see each other: flock
// and a record lock of fcntl. Both are taken, so that a holder of either is
// refused. The record lock is one of the open file description where the
// system has those: a classic record lock belongs to the process and would
// be dropped when any descriptor of this file in it is closed.
FileStatus lockBothWays(FileHandle file, bool exclusive) {
  FileStatus status;
  if (injectedFault(&status)) return status;
  while (::flock(descriptor(file), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno != EINTR) return lastError();
  }
  struct flock whole {};
  whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;  // to the end, however far the file grows
#ifdef F_OFD_SETLK
  const int command = F_OFD_SETLK;
#else
  const int command = F_SETLK;
#endif
  while (::fcntl(descriptor(file), command, &whole) != 0) {
    if (errno == EINTR) continue;
    // A record lock held elsewhere is refused with either number.
    if (errno == EACCES || errno == EAGAIN) return statusFromErrno(EWOULDBLOCK);
    return lastError();
  }
  return status;
}

}  // namespace

FileStatus lockExclusive(FileHandle file) {
  return lockBothWays(file, true);
}

FileStatus lockShared(FileHandle file) {
  return lockBothWays(file, false);
}

FileStatus syncToDisk(FileHandle file) {
  FileStatus status;
  if (injectedFault(&status)) return status;
  return ::fsync(descriptor(file)) == 0 ? status : lastError();
}

FileStatus closeHandle(FileHandle file) {
  FileStatus status;
  if (injectedFault(&status)) {
    ::close(descriptor(file));  // the descriptor is released either way
    return status;
  }
  return ::close(descriptor(file)) == 0 || errno == EINTR ? status : lastError();
}

FileStatus sizeOf(FileHandle file, std::int64_t* size) {
  FileStatus status;
  if (injectedFault(&status)) return status;
  struct stat st;
  if (::fstat(descriptor(file), &st) != 0) return lastError();
  *size = st.st_size;
  return status;
}

}  // namespace huevox::platform
