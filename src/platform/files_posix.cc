// POSIX file services behind files.h: open files and what went wrong.
//
// POSIX answers to which file a name leads to (files.h).
//
// POSIX mappings behind files.h.
//
// POSIX whole-file replacement behind files.h: mkstemp, fsync, then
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
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/system_posix.h"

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

std::string resolveFileName(std::string_view name) {
  std::string exact(name);
  if (name.empty() || name.find('/') != std::string_view::npos) return exact;
  if (entryExists(exact)) return exact;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return exact;
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir)) {
    if (equalsIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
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

namespace {

// A file or a folder: what can be the same as another; a device or a pipe
// is never.
bool isFileOrFolder(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// `name` with every link, "." and ".." resolved; nothing when some part of
// it is missing.
std::optional<std::string> resolved(const std::string& name) {
  char* path = ::realpath(name.c_str(), nullptr);
  if (path == nullptr) return std::nullopt;
  std::string result(path);
  std::free(path);
  return result;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  if (!isFileOrFolder(first) || !isFileOrFolder(second)) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<FileIdentity> identityOf(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !isFileOrFolder(st)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileStatus currentDirectory(std::string* path) {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return posix::statusFromErrno(errno);
    buffer.resize(buffer.size() * 2);
  }
  *path = buffer.data();
  return {};
}

std::string folderOfFile(const std::string& file, const std::string& directory) {
  std::string name = file;
  if (name.empty() || name.front() != '/') {
    name = directory;
    if (!name.empty() && name.back() != '/') name += '/';
    name += file;
  }
  const std::size_t last = name.find_last_of('/');
  if (last == std::string::npos) return "";
  // The separators before the last part go with it; the root stays.
  std::size_t end = last;
  while (end > 0 && name[end - 1] == '/') --end;
  return end == 0 ? name.substr(0, 1) : name.substr(0, end);
}

bool isWithinFolder(const std::string& folder, const std::string& root) {
  const std::optional<std::string> inner = resolved(folder);
  const std::optional<std::string> outer = resolved(root);
  if (!inner || !outer) return false;
  // Resolved names have no "." or "..", no doubled and no trailing "/".
  if (*outer == "/" || *inner == *outer) return true;
  return inner->size() > outer->size() && inner->compare(0, outer->size(), *outer) == 0 &&
         (*inner)[outer->size()] == '/';
}

namespace {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// A mapping refused because the file is not of a kind that maps.
FileStatus mappingStatus(FileStatus status) {
  if (status.systemCode == ENODEV) status.kind = FileError::NotMappable;
  return status;
}

}  // namespace

FileStatus mapShared(FileHandle file, std::int64_t offset, std::size_t size, bool writable,
                     Mapping* mapping) {
  *mapping = Mapping{};
  FileStatus status;
  if (posix::injectedFault(&status)) return mappingStatus(status);
  if (size == 0) return status;
  if (offset < 0) return posix::statusFromErrno(EINVAL);
  // The system maps from a page boundary: map from the one at or before
  // `offset` and hand out the bytes from `offset` on.
  const auto lead = static_cast<std::size_t>(offset) % pageSize();
  const std::size_t length = lead + size;
  void* base = ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                      static_cast<int>(file.value), static_cast<off_t>(offset) - lead);
  if (base == MAP_FAILED) return mappingStatus(posix::statusFromErrno(errno));
  mapping->base = base;
  mapping->length = length;
  mapping->data = static_cast<unsigned char*>(base) + lead;
  mapping->size = size;
  return status;
}

FileStatus syncMapping(const Mapping& mapping) {
  FileStatus status;
  if (posix::injectedFault(&status)) return status;
  if (mapping.base == nullptr) return status;
  // The stores are in the file's pages already, which the kernel keeps as
  // dirty and the file's fsync writes out: an MS_SYNC here would write and
  // flush them once more, a device flush of its own (Linux's msync(2): MS_ASYNC
  // is a no-op there, the kernel tracking the dirty pages itself).
  return ::msync(mapping.base, mapping.length, MS_ASYNC) == 0 ? status
                                                              : posix::statusFromErrno(errno);
}

void releaseMappedPrefix(const Mapping& mapping, std::size_t end) {
  if (mapping.base == nullptr) return;
  const std::size_t lead =
      static_cast<std::size_t>(mapping.data - static_cast<unsigned char*>(mapping.base));
  const std::size_t length = (lead + end) / pageSize() * pageSize();
  if (length > 0) ::madvise(mapping.base, length, MADV_DONTNEED);
}

void unmap(Mapping& mapping) {
  if (mapping.base != nullptr) ::munmap(mapping.base, mapping.length);
  mapping = Mapping{};
}

namespace {

// Read by the SIGBUS handler, hence plain statics.
sigjmp_buf g_busJump;
volatile sig_atomic_t g_guarding = 0;
struct sigaction g_previousBus;

void onBusError(int signal, siginfo_t* info, void* context) {
  if (g_guarding) siglongjmp(g_busJump, 1);
  // Not ours: hand it to whoever handled it before.
  if (g_previousBus.sa_flags & SA_SIGINFO) {
    g_previousBus.sa_sigaction(signal, info, context);
  } else if (g_previousBus.sa_handler != SIG_IGN && g_previousBus.sa_handler != SIG_DFL) {
    g_previousBus.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
  }
}

}  // namespace

FileStatus guardMappedAccess(void (*body)(void*), void* context) {
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &g_previousBus);
  int error = 0;
  if (sigsetjmp(g_busJump, 1) == 0) {
    g_guarding = 1;
    body(context);
  } else {
    error = EIO;
  }
  g_guarding = 0;
  ::sigaction(SIGBUS, &g_previousBus, nullptr);
  return posix::statusFromErrno(error);
}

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
