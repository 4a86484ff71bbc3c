// The table of open files over the platform's handles. Reads of a file
// opened for reading go through a read-ahead buffer (the file is only read
// while it is open here, so the buffer never goes stale); a file opened for
// writing is written through a mapping, whose stores are in the file at
// once.
#include "services/numbered_files.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "services/console.h"
#include "services/whole_files.h"

namespace huevox {
namespace {

using platform::FileError;
using platform::FileStatus;

constexpr std::size_t kReadAhead = 64 * 1024;

enum class FileAccess : std::uint8_t { Read = 1, Write = 2 };

struct OpenFile {
  std::uint8_t number = 0;
  platform::FileHandle handle;
  FileAccess access = FileAccess::Read;
  std::int32_t position = 0;  // 0-based offset of the next transfer
  bool dataLeft = true;       // false after a read that came up short
};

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

// The message that a failed transfer, lock, sync, close, size or mapping
// stands for.
ErrorCode errorCodeFor(FileStatus status) {
  switch (status.kind) {
    case FileError::DeviceError:
      return errors::kDeviceIoError;
    case FileError::DiskFull:
      return errors::kDiskFull;
    case FileError::ReadOnly:
    case FileError::Locked:
      return errors::kPermissionDenied;
    case FileError::NoDevice:
    case FileError::NotMappable:
      return errors::kDeviceUnavailable;
    case FileError::NotADirectory:
      return errors::kPathNotFound;
    case FileError::NameTooLong:
      return errors::kBadFileName;
    default:
      return errors::kPathFileAccessError;
  }
}

[[noreturn]] void fail(FileStatus status, const Where& where) {
  fatalError(errorCodeFor(status), where);
}

bool directoryOfNameExists(const std::string& name) {
  auto slash = name.find_last_of(platform::folderSeparators());
  if (slash == std::string::npos) return true;
  return platform::entryExists(slash == 0 ? "/" : name.substr(0, slash));
}

// An open has two messages of its own; every other refusal reads as it
// would for a transfer.
ErrorCode openErrorCode(FileStatus status, const std::string& name) {
  if (status.kind == FileError::NotFound) {
    return directoryOfNameExists(name) ? errors::kFileNotFound : errors::kPathNotFound;
  }
  if (status.kind == FileError::LinkLoop) return errors::kBadFileName;
  return errorCodeFor(status);
}

LockHolder g_lockRefusedBy = LockHolder::Nobody;

// Who holds the lock that `file`'s writer's lock was refused for: readers
// alone, whose shared lock admits one more, or a writer.
LockHolder holderOf(platform::FileHandle file) {
  return platform::lockShared(file).ok() ? LockHolder::Reader : LockHolder::Writer;
}

// The line before the report of a refused lock, which says who holds it.
void sayHolder(std::string_view name, LockHolder holder) {
  writeOutputLineEnd();
  writeOutput(std::string(holder == LockHolder::Reader ? "Another program is reading "
                                                       : "Another program is writing ") +
              std::string(name));
}

void open(int number, std::string_view name, FileAccess access, const Where& where) {
  if (name.empty()) fatalError(errors::kBadFileNameOrNumber, where);
  if (name.find('\0') != std::string_view::npos) fatalError(errors::kBadFileName, where);
  if (number < 1 || number > 255) fatalError(errors::kBadFileNameOrNumber, where);
  if (find(number) != nullptr) fatalError(errors::kFileAlreadyOpen, where);

  const std::string resolved = platform::resolveFileName(name);
  const bool forWriting = access == FileAccess::Write;
  const platform::OpenResult opened = platform::openExisting(resolved, forWriting);
  if (!opened.status.ok()) fatalError(openErrorCode(opened.status, resolved), where);
  if (forWriting) {
    g_lockRefusedBy = LockHolder::Nobody;
    if (const FileStatus locked = waitForLock(opened.handle, platform::lockExclusive);
        !locked.ok()) {
      if (locked.kind == FileError::Locked) g_lockRefusedBy = holderOf(opened.handle);
      platform::closeHandle(opened.handle);
      if (g_lockRefusedBy != LockHolder::Nobody) sayHolder(name, g_lockRefusedBy);
      fail(locked, where);
    }
  }
  auto entry = std::make_unique<FileEntry>();
  entry->file.number = static_cast<std::uint8_t>(number);
  entry->file.handle = opened.handle;
  entry->file.access = access;
  entry->file.position = 0;
  entry->file.dataLeft = true;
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
      const platform::TransferResult n =
          platform::readAtOffset(entry.file.handle, target + done, count - done, at);
      if (!n.status.ok()) fail(n.status, where);
      done += n.count;
      break;
    }
    entry.buffer.resize(kReadAhead);
    const platform::TransferResult n =
        platform::readAtOffset(entry.file.handle, entry.buffer.data(), kReadAhead, at);
    if (!n.status.ok()) fail(n.status, where);
    entry.bufferStart = at;
    entry.bufferLength = n.count;
    if (n.count == 0) break;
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

bool atEndOfFile(int number, const Where& where) {
  return !require(number, where).file.dataLeft;
}

void closeFile(int number, const Where& where) {
  FileEntry* entry = find(number);
  if (entry == nullptr) return;
  const platform::FileHandle handle = entry->file.handle;
  release(number);
  if (const FileStatus closed = platform::closeHandle(handle); !closed.ok()) fail(closed, where);
}

void closeAllFiles() {
  // Used while a run ends: a refused close has nobody left to report to.
  while (!table().empty()) {
    const platform::FileHandle handle = table().back()->file.handle;
    table().pop_back();
    platform::closeHandle(handle);
  }
}

void syncFile(int number, const Where& where) {
  FileEntry& entry = require(number, where);
  if (const FileStatus synced = platform::syncToDisk(entry.file.handle); !synced.ok()) {
    fail(synced, where);
  }
}

std::int64_t fileSize(int number, const Where& where) {
  FileEntry& entry = require(number, where);
  std::int64_t size = 0;
  if (const FileStatus sized = platform::sizeOf(entry.file.handle, &size); !sized.ok()) {
    fail(sized, where);
  }
  return size;
}

std::size_t readDirect(int number, std::int64_t offset, void* target, std::size_t count,
                       const Where& where) {
  FileEntry& entry = require(number, where);
  const platform::TransferResult n =
      platform::readAtOffset(entry.file.handle, target, count, offset);
  if (!n.status.ok()) fail(n.status, where);
  return n.count;
}

struct FileView::Mapped {
  platform::Mapping mapping;
};

FileView::FileView() = default;

FileView::~FileView() {
  closeView(*this);
}

unsigned char* FileView::data() const {
  return mapped ? mapped->mapping.data : nullptr;
}

std::size_t FileView::size() const {
  return mapped ? mapped->mapping.size : 0;
}

void mapForWriting(int number, std::int64_t offset, std::size_t size, FileView& view,
                   const Where& where) {
  FileEntry& entry = require(number, where);
  closeView(view);
  auto held = std::make_unique<FileView::Mapped>();
  if (const FileStatus mapped =
          platform::mapShared(entry.file.handle, offset, size, true, &held->mapping);
      !mapped.ok()) {
    fail(mapped, where);
  }
  view.mapped = std::move(held);
}

bool mapForReading(int number, FileView& view, const Where& where) {
  const std::int64_t size = fileSize(number, where);
  FileEntry& entry = require(number, where);
  closeView(view);
  auto held = std::make_unique<FileView::Mapped>();
  const FileStatus mapped = platform::mapShared(
      entry.file.handle, 0, static_cast<std::size_t>(size), false, &held->mapping);
  if (mapped.ok()) {
    view.mapped = std::move(held);
    return true;
  }
  if (mapped.kind == FileError::NotMappable || mapped.kind == FileError::InvalidArgument) {
    return false;
  }
  fail(mapped, where);
}

void syncView(const FileView& view, const Where& where) {
  if (!view.mapped) return;
  if (const FileStatus synced = platform::syncMapping(view.mapped->mapping); !synced.ok()) {
    fail(synced, where);
  }
}

void releaseReadPrefix(const FileView& view, std::size_t end) {
  if (view.mapped) platform::releaseMappedPrefix(view.mapped->mapping, end);
}

void closeView(FileView& view) {
  if (!view.mapped) return;
  platform::unmap(view.mapped->mapping);
  view.mapped.reset();
}

void runGuarded(void (*body)(void*), void* context, const Where& where) {
  if (const FileStatus guarded = platform::guardMappedAccess(body, context); !guarded.ok()) {
    fail(guarded, where);
  }
}

LockHolder lockRefusedBy() {
  return g_lockRefusedBy;
}

bool canOpenForReading(std::string_view name) {
  const platform::OpenResult opened =
      platform::openExisting(platform::resolveFileName(name), false);
  if (!opened.status.ok()) return false;
  platform::closeHandle(opened.handle);
  return true;
}

bool heldByAnotherProgram(std::string_view name) {
  const platform::OpenResult opened =
      platform::openExisting(platform::resolveFileName(name), false);
  if (opened.status.ok()) platform::closeHandle(opened.handle);
  return opened.status.kind == platform::FileError::Locked;
}

}  // namespace huevox
