// Whole files by name and the names' folders, over the platform's calls;
// a failure is the system's own description of it.
#include "services/whole_files.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>

#include "platform/files.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"

namespace huevox {

using platform::FileError;
using platform::FileStatus;

FileStatus waitForLock(platform::FileHandle file, FileStatus (*take)(platform::FileHandle)) {
  constexpr int kStepMilliseconds = 20;
  FileStatus locked = take(file);
  for (int waited = 0; locked.kind == FileError::Locked && waited < kArchiveLockWaitMilliseconds;
       waited += kStepMilliseconds) {
    platform::pauseMilliseconds(kStepMilliseconds);
    locked = take(file);
  }
  return locked;
}

namespace {

// Opens `name` for reading (under the reader's lock with `asReader`), hands
// the open file and its size to `read`, and closes it, which lets go of the
// lock.
bool readOpened(const std::string& name, std::string& error, bool asReader,
                const std::function<FileStatus(platform::FileHandle, std::int64_t)>& read) {
  const platform::OpenResult opened = platform::openExisting(name, false);
  if (opened.status.kind == FileError::NoDevice) {
    // A FIFO, a socket or a device is never opened for reading: it could
    // keep us waiting for ever. The system's words ("No such device") would
    // not say so.
    error = "it is no regular file (a FIFO, a socket or a device), which is not read";
    return false;
  }
  if (!opened.status.ok()) {
    error = platform::fileErrorText(opened.status);
    return false;
  }
  FileStatus failure;
  if (asReader) {
    failure = waitForLock(opened.handle, platform::lockShared);
    if (failure.kind == FileError::Locked) {
      platform::closeHandle(opened.handle);
      error =
          "another program is writing it (it holds its lock); nothing was read, try again "
          "once it is done";
      return false;
    }
  }
  std::int64_t size = 0;
  if (failure.ok()) failure = platform::sizeOf(opened.handle, &size);
  if (failure.ok()) failure = read(opened.handle, size);
  // Closing lets go of the lock.
  platform::closeHandle(opened.handle);
  if (!failure.ok()) error = platform::fileErrorText(failure);
  return failure.ok();
}

// Reads `count` bytes from `offset` into `target`; a short read is a
// device error (the file shrank while we read it).
FileStatus readExactly(platform::FileHandle file, unsigned char* target, std::size_t count,
                       std::int64_t offset) {
  const platform::TransferResult got = platform::readAtOffset(file, target, count, offset);
  FileStatus failure = got.status;
  if (failure.ok() && got.count != count) failure.kind = FileError::DeviceError;
  return failure;
}

bool readWhole(const std::string& name, std::vector<unsigned char>& bytes, std::string& error,
               bool asReader) {
  return readOpened(name, error, asReader, [&](platform::FileHandle file, std::int64_t size) {
    bytes.resize(static_cast<std::size_t>(size));
    return readExactly(file, bytes.data(), bytes.size(), 0);
  });
}

}  // namespace

bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error) {
  return readWhole(name, bytes, error, false);
}

bool readWholeArchive(const std::string& name, std::vector<unsigned char>& bytes,
                      std::string& error) {
  return readWhole(name, bytes, error, true);
}

void FileImage::Free::operator()(unsigned char* bytes) const {
  std::free(bytes);
}

bool readFileParts(const std::string& name, bool asReader, FileImage& image,
                   const std::function<void(const ReadFilePart&)>& choose, std::string& error) {
  return readOpened(name, error, asReader, [&](platform::FileHandle file, std::int64_t size) {
    image.size = static_cast<std::size_t>(size);
    // calloc's large blocks are fresh pages of the system, zero without
    // being written.
    image.data.reset(
        static_cast<unsigned char*>(std::calloc(std::max<std::size_t>(image.size, 1), 1)));
    if (!image.data) throw std::bad_alloc();
    FileStatus failure;
    choose([&](std::int64_t offset, std::size_t count) {
      if (!failure.ok()) return false;
      if (offset < 0 || offset >= size) return count == 0;
      const auto at = static_cast<std::size_t>(offset);
      failure = readExactly(file, image.data.get() + at, std::min(count, image.size - at), offset);
      return failure.ok();
    });
    return failure;
  });
}

bool readFilePart(const std::string& name, std::int64_t offset, std::size_t count,
                  std::vector<unsigned char>& bytes, std::int64_t& size) {
  const platform::OpenResult opened = platform::openExisting(name, false);
  if (!opened.status.ok()) return false;
  bool ok = platform::sizeOf(opened.handle, &size).ok();
  if (ok) {
    const std::int64_t available = offset < size ? size - offset : 0;
    bytes.resize(std::min(count, static_cast<std::size_t>(available)));
    const platform::TransferResult got =
        platform::readAtOffset(opened.handle, bytes.data(), bytes.size(), offset);
    ok = got.status.ok() && got.count == bytes.size();
  }
  platform::closeHandle(opened.handle);
  return ok;
}

WholeWrite writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                               bool replace, std::string& error) {
  const FileStatus written = platform::replaceFile(name, bytes.data(), bytes.size(), replace);
  if (written.ok()) return WholeWrite::Written;
  if (!replace && written.kind == FileError::Exists) return WholeWrite::NameTaken;
  if (written.kind == FileError::Locked) return WholeWrite::Held;
  error = platform::fileErrorText(written);
  return WholeWrite::Failed;
}

bool currentDirectoryName(std::string& path, std::string& error) {
  const FileStatus found = platform::currentDirectory(&path);
  if (!found.ok()) error = platform::fileErrorText(found);
  return found.ok();
}

bool finishStandardOutput(std::string& error) {
  const FileStatus flushed = platform::flushStandardOutput();
  if (!flushed.ok()) error = platform::fileErrorText(flushed);
  return flushed.ok();
}

}  // namespace huevox
