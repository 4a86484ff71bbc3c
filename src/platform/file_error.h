// What went wrong with a file, in terms of no particular operating system.
// Each platform sorts its own error numbers into these kinds; the services
// above decide the messages from the kind alone.
#pragma once

#include <cstdint>
#include <string>

namespace huevox::platform {

enum class FileError : std::uint8_t {
  None,
  NotFound,       // no entry of that name
  NotADirectory,  // a part of the path is no directory
  NameTooLong,
  LinkLoop,  // too many symbolic links on the way
  IsADirectory,
  AccessDenied,
  ReadOnly,     // a read-only file system
  DiskFull,     // no space, over a quota, or past the largest file
  DeviceError,  // the device failed the transfer (or a mapped file shrank)
  NoDevice,     // no such device behind the name
  NotMappable,  // the file cannot be mapped (read it instead)
  Locked,       // another process holds the lock
  Exists,       // the name is taken
  InvalidArgument,
  Other,
};

// A result of a file call: its kind, and the system's own code, which only
// fileErrorText reads.
struct FileStatus {
  FileError kind = FileError::None;
  int systemCode = 0;
  bool ok() const { return kind == FileError::None; }
};

// The operating system's own description of a failure ("No such file or
// directory"), for programs that show it as it stands.
std::string fileErrorText(const FileStatus& status);

}  // namespace huevox::platform
