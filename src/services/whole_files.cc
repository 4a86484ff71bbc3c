// Whole files by name and the names' folders, over the platform's calls;
// a failure is the system's own description of it.
#include "services/whole_files.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"

namespace huevox {

using platform::FileError;
using platform::FileStatus;

namespace {

// Takes the reader's lock on `file`, waiting a little for a holder of the
// exclusive one to let go.
FileStatus lockForReading(platform::FileHandle file) {
  constexpr int kStepMilliseconds = 20;
  FileStatus locked = platform::lockShared(file);
  for (int waited = 0; locked.kind == FileError::Locked && waited < kArchiveLockWaitMilliseconds;
       waited += kStepMilliseconds) {
    platform::pauseMilliseconds(kStepMilliseconds);
    locked = platform::lockShared(file);
  }
  return locked;
}

bool readWhole(const std::string& name, std::vector<unsigned char>& bytes, std::string& error,
               bool asReader) {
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
    failure = lockForReading(opened.handle);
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
  if (failure.ok()) {
    bytes.resize(static_cast<std::size_t>(size));
    const platform::TransferResult got =
        platform::readAtOffset(opened.handle, bytes.data(), bytes.size(), 0);
    if (!got.status.ok()) {
      failure = got.status;
    } else if (got.count != bytes.size()) {
      failure.kind = FileError::DeviceError;  // the file shrank while we read it
    }
  }
  // Closing lets go of the lock.
  platform::closeHandle(opened.handle);
  if (!failure.ok()) error = platform::fileErrorText(failure);
  return failure.ok();
}

}  // namespace

bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error) {
  return readWhole(name, bytes, error, false);
}

bool readWholeArchive(const std::string& name, std::vector<unsigned char>& bytes,
                      std::string& error) {
  return readWhole(name, bytes, error, true);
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
