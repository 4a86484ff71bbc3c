// The table of open files over the platform's descriptors. Reads of a file
// opened for reading go through a read-ahead buffer (the file is only read
// while it is open here, so the buffer never goes stale); writes go to the
// file before the call returns.
#include "services/files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/file_handles.h"

namespace huevox {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;

struct FileEntry {
  OpenFile file;
  std::vector<unsigned char> buffer;  // bytes of the file from bufferStart
  std::int64_t bufferStart = 0;
  std::size_t bufferLength = 0;
};

std::vector<std::unique_ptr<FileEntry>>& table() {
  static std::vector<std::unique_ptr<FileEntry>> files;
  return files;
}

FileEntry* find(int number) {
  for (auto& entry : table()) {
    if (entry->file.number == number) return entry.get();
  }
  return nullptr;
}

FileEntry& require(int number, const Where& where) {
  FileEntry* entry = find(number);
  if (entry == nullptr) fatalError(errors::kBadFileNameOrNumber, where);
  return *entry;
}

void release(int number) {
  auto& files = table();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if ((*it)->file.number == number) {
      files.erase(it);
      return;
    }
  }
}

bool directoryOfNameExists(const std::string& name) {
  auto slash = name.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : name.substr(0, slash);
  return ::access(dir.c_str(), F_OK) == 0;
}

// An open has two messages of its own; every other refusal reads as it
// would for a transfer.
ErrorCode openErrorCode(int error, const std::string& name) {
  if (error == ENOENT) {
    return directoryOfNameExists(name) ? errors::kFileNotFound : errors::kPathNotFound;
  }
  if (error == ELOOP) return errors::kBadFileName;
  return errorCodeForErrno(error);
}

void open(int number, std::string_view name, FileAccess access, const Where& where) {
  if (name.empty()) fatalError(errors::kBadFileNameOrNumber, where);
  if (name.find('\0') != std::string_view::npos) fatalError(errors::kBadFileName, where);
  if (number < 1 || number > 255) fatalError(errors::kBadFileNameOrNumber, where);
  if (find(number) != nullptr) fatalError(errors::kFileAlreadyOpen, where);

  const std::string resolved = platform::resolveName(name);
  const bool forWriting = access == FileAccess::Write;
  platform::OpenResult opened = platform::openExisting(resolved, forWriting);
  if (opened.fd < 0) fatalError(openErrorCode(opened.error, resolved), where);
  if (forWriting) {
    if (int error = platform::lockExclusive(opened.fd); error != 0) {
      platform::closeFile(opened.fd);
      fatalError(error == EWOULDBLOCK ? errors::kPermissionDenied : errorCodeForErrno(error),
                 where);
    }
  }
  auto entry = std::make_unique<FileEntry>();
  entry->file.number = static_cast<std::uint8_t>(number);
  entry->file.handle = opened.fd;
  entry->file.access = access;
  entry->file.position = 0;
  entry->file.dataLeft = true;
  if (resolved.front() == '/') {
    entry->file.fullName = resolved;
  } else {
    char cwd[4096];
    entry->file.fullName =
        (::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string()) + resolved;
  }
  table().push_back(std::move(entry));
}

void checkPosition(std::int32_t position, const Where& where) {
  if (position < 1) fatalError(errors::kBadRecordNumber, where);
}

// Moves up to `count` bytes from the file's current position into `target`;
// the number that arrived.
std::size_t transferIn(FileEntry& entry, unsigned char* target, std::size_t count,
                       const Where& where) {
  if (entry.file.access != FileAccess::Read) fatalError(errors::kPathFileAccessError, where);
  const std::int64_t start = entry.file.position;
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t at = start + static_cast<std::int64_t>(done);
    if (at >= entry.bufferStart &&
        at < entry.bufferStart + static_cast<std::int64_t>(entry.bufferLength)) {
      std::size_t offset = static_cast<std::size_t>(at - entry.bufferStart);
      std::size_t n = std::min(count - done, entry.bufferLength - offset);
      std::memcpy(target + done, entry.buffer.data() + offset, n);
      done += n;
      continue;
    }
    if (count - done >= kReadAhead) {  // large blocks go straight to the target
      long n = platform::readAt(entry.file.handle, target + done, count - done, at);
      if (n < 0) fatalError(errorCodeForErrno(static_cast<int>(-n)), where);
      done += static_cast<std::size_t>(n);
      break;
    }
    entry.buffer.resize(kReadAhead);
    long n = platform::readAt(entry.file.handle, entry.buffer.data(), kReadAhead, at);
    if (n < 0) fatalError(errorCodeForErrno(static_cast<int>(-n)), where);
    entry.bufferStart = at;
    entry.bufferLength = static_cast<std::size_t>(n);
    if (n == 0) break;
  }
  if (static_cast<std::int64_t>(entry.file.position) + static_cast<std::int64_t>(done) >
      std::numeric_limits<std::int32_t>::max()) {
    fatalError(errors::kBadRecordNumber, where);
  }
  entry.file.position += static_cast<std::int32_t>(done);
  return done;
}

void readInto(FileEntry& entry, void* target, int count, const Where& where) {
  if (count <= 0) return;
  auto* bytes = static_cast<unsigned char*>(target);
  std::size_t want = static_cast<std::size_t>(count);
  std::size_t got = transferIn(entry, bytes, want, where);
  if (got == want) {
    entry.file.dataLeft = true;
  } else {
    std::memset(bytes + got, 0, want - got);
    entry.file.dataLeft = false;
  }
}

}  // namespace

ErrorCode errorCodeForErrno(int error) {
  switch (error) {
    case EIO:
      return errors::kDeviceIoError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errors::kDiskFull;
    case EROFS:
    case EWOULDBLOCK:
      return errors::kPermissionDenied;
    case ENXIO:
    case ENODEV:
      return errors::kDeviceUnavailable;
    case ENOTDIR:
      return errors::kPathNotFound;
    case ENAMETOOLONG:
      return errors::kBadFileName;
    default:
      return errors::kPathFileAccessError;
  }
}

void openForReading(int number, std::string_view name, const Where& where) {
  open(number, name, FileAccess::Read, where);
}

void openForWriting(int number, std::string_view name, const Where& where) {
  open(number, name, FileAccess::Write, where);
}

void readAt(int number, std::int32_t position, void* target, int count, const Where& where) {
  FileEntry& entry = require(number, where);
  checkPosition(position, where);
  entry.file.position = position - 1;
  readInto(entry, target, count, where);
}

void readNext(int number, void* target, int count, const Where& where) {
  readInto(require(number, where), target, count, where);
}

int readNextBlock(int number, void* target, int count, const Where& where) {
  FileEntry& entry = require(number, where);
  if (count <= 0) return 0;
  std::size_t got = transferIn(entry, static_cast<unsigned char*>(target),
                               static_cast<std::size_t>(count), where);
  entry.file.dataLeft = got == static_cast<std::size_t>(count);
  return static_cast<int>(got);
}

void setPosition(int number, std::int32_t position, const Where& where) {
  FileEntry& entry = require(number, where);
  checkPosition(position, where);
  entry.file.position = position - 1;
  entry.file.dataLeft = true;
}

void writeAt(int number, std::int32_t position, const void* source, int count, const Where& where) {
  FileEntry& entry = require(number, where);
  checkPosition(position, where);
  if (entry.file.access != FileAccess::Write) fatalError(errors::kPathFileAccessError, where);
  entry.file.position = position - 1;
  if (count <= 0) return;
  // The position after the write must stay a 32-bit position; refused
  // before anything is written.
  if (static_cast<std::int64_t>(entry.file.position) + count >
      std::numeric_limits<std::int32_t>::max()) {
    fatalError(errors::kBadRecordNumber, where);
  }
  long n = platform::writeAt(entry.file.handle, source, static_cast<std::size_t>(count),
                             entry.file.position);
  if (n < 0) fatalError(errorCodeForErrno(static_cast<int>(-n)), where);
  entry.file.position += static_cast<std::int32_t>(n);
  entry.file.dataLeft = true;
  if (n < count) {
    platform::closeFile(entry.file.handle);
    release(number);
    fatalError(errors::kDiskFull, where);
  }
}

bool atEndOfFile(int number, const Where& where) {
  return !require(number, where).file.dataLeft;
}

void closeFile(int number, const Where& where) {
  FileEntry* entry = find(number);
  if (entry == nullptr) return;
  int handle = entry->file.handle;
  release(number);
  if (int error = platform::closeFile(handle); error != 0) {
    fatalError(errorCodeForErrno(error), where);
  }
}

void closeAllFiles() {
  // Used while a run ends: a refused close has nobody left to report to.
  while (!table().empty()) {
    int handle = table().back()->file.handle;
    table().pop_back();
    platform::closeFile(handle);
  }
}

const OpenFile& requireOpenFile(int number, const Where& where) {
  return require(number, where).file;
}

void syncFile(int number, const Where& where) {
  FileEntry& entry = require(number, where);
  if (int error = platform::syncFile(entry.file.handle); error != 0) {
    fatalError(errorCodeForErrno(error), where);
  }
}

}  // namespace huevox
