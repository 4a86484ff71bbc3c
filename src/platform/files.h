// The files: what went wrong with one, in terms of no particular operating
// system; the letter-case rule of names; files opened without ever being
// created or truncated, with positioned transfers, locks, syncs and sizes;
// which file or folder a name leads to; mappings of open files; and the
// replacing of a file as a whole. Every result carries a FileStatus, whose
// kind the services above turn into the run's messages.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace huevox::platform {

// --- What went wrong ---------------------------------------------------------
// What went wrong with a file, in terms of no particular operating system.
// Each platform sorts its own error numbers into these kinds; the services
// above decide the messages from the kind alone.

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

// --- The letter-case rule ----------------------------------------------------
// The letter-case rule: "a" to "z" stand for "A" to "Z", and no other byte
// changes (the display's code page puts other letters above 7Fh). Every
// platform's lookup of file names uses it, and the text rules of the
// services build on it, so the programs fold letters in one way.

constexpr char upperCaseLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lowerCaseLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCaseLetter(a[i]) != upperCaseLetter(b[i])) return false;
  }
  return true;
}

// --- Open files --------------------------------------------------------------
// Our stand-in for the operating system's file services: files opened
// without ever creating or truncating, positioned transfers, locks, syncs,
// sizes, and the letter-case rule for names. Every result carries a
// FileStatus; the services above turn it into a message.

// An open file, as the system knows it; only this layer looks inside.
struct FileHandle {
  std::intptr_t value = -1;
  bool valid() const { return value != -1; }
};

// The name to open for `name`: the name itself when such an entry exists,
// else the one entry of its directory whose name equals it ignoring the case
// of "a" to "z" (the first in byte order when several do), else `name`.
// Only names without a directory part are looked up this way.
std::string resolveFileName(std::string_view name);

// The characters that separate the folders in a name: "/", and on Windows
// "\\" as well.
std::string_view folderSeparators();

// Whether an entry of this name exists (of any type; a link need not lead
// anywhere).
bool entryExists(const std::string& name);

struct OpenResult {
  FileHandle handle;  // not valid on failure
  FileStatus status;
};

// Opens an existing regular file, read-only or read-write; a directory is
// refused with IsADirectory, another kind of file with NoDevice, a missing
// one with NotFound.
OpenResult openExisting(const std::string& name, bool forWriting);

struct TransferResult {
  std::size_t count = 0;  // bytes moved; short only at the end of the file
  FileStatus status;
};

// A positioned read of `count` bytes at the 0-based `offset`; the file's
// own position is not used. (The programs write through mappings only.)
TransferResult readAtOffset(FileHandle file, void* target, std::size_t count, std::int64_t offset);

// Locked when another process holds the lock.
FileStatus lockExclusive(FileHandle file);
// The lock of a reader, which any number of readers may hold at once and
// lockExclusive's holder excludes (and is excluded by): Locked while another
// process holds the exclusive one. Held until the handle is closed.
FileStatus lockShared(FileHandle file);
// Makes what was written durable.
FileStatus syncToDisk(FileHandle file);
// The handle is released whatever the answer.
FileStatus closeHandle(FileHandle file);
FileStatus sizeOf(FileHandle file, std::int64_t* size);

// --- Which file a name leads to ----------------------------------------------
// Which file or folder a name leads to: whether two names are one file, the
// current directory, the folder of a file, and whether one folder lies in
// another.

// True when both names lead to one existing file or folder (links
// followed); false when either is missing or is neither a file nor a folder
// (a device, a pipe).
bool sameFile(const std::string& a, const std::string& b);

// Which file or folder a name leads to (links followed), as the system
// tells them apart: two names lead to one when their identities are equal.
// For a set of what has been seen, where sameFile would compare each with
// each.
struct FileIdentity {
  std::uint64_t volume = 0;  // the device, or the volume's serial number
  std::uint64_t index = 0;   // the inode, or the file index
  auto operator<=>(const FileIdentity&) const = default;
};

// Nothing when `name` is missing or neither a file nor a folder (a device,
// a pipe), as for sameFile.
std::optional<FileIdentity> identityOf(const std::string& name);

// The name of the current directory, as the system gives it.
FileStatus currentDirectory(std::string* path);

// The folder that holds `file`, as an absolute name: `file` read against
// `directory` (the current directory's name) when it is relative, less its
// last part, as it is written (no link followed, no "." or ".." taken out):
// "/a/b" for "/a/b/c.wad", "/" for "/c.wad".
std::string folderOfFile(const std::string& file, const std::string& directory);

// Whether `folder` is `root` or lies inside it, both as they resolve now
// (links followed); false when either cannot be resolved.
bool isWithinFolder(const std::string& folder, const std::string& root);

// --- Mappings ----------------------------------------------------------------
// Mappings of parts of open files: the pass writes the archive through one,
// and reads the pixel map through another.

// `size` bytes of a file from the offset asked for, at `data`. The system
// maps whole pages; `base` and `length` are what it mapped.
struct Mapping {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  void* base = nullptr;
  std::size_t length = 0;
};

// A shared mapping of bytes [offset, offset + size) of `file`, at any offset:
// stores are visible to every reader of the file at once. NotMappable when
// the file cannot be mapped (a pipe or a device). A size of 0 maps nothing
// and succeeds.
FileStatus mapShared(FileHandle file, std::int64_t offset, std::size_t size, bool writable,
                     Mapping* mapping);
// Hands the stores into a mapping over to its file, so that syncToDisk of
// the file then makes them durable with the rest of it.
FileStatus syncMapping(const Mapping& mapping);
// Lets go of the pages of bytes [0, end) of `data` in a read-only mapping
// that is read front to back, so that what the process holds does not grow
// with the file.
void releaseMappedPrefix(const Mapping& mapping, std::size_t end);
void unmap(Mapping& mapping);

// Runs `body` so that a bus error (the mapped file shrank under us) returns
// DeviceError instead of killing the process. `body` must not own resources.
FileStatus guardMappedAccess(void (*body)(void*), void* context);

// --- Replacing a whole file --------------------------------------------------
// Replacing a file as a whole, so that a reader sees the old file or the
// whole new one, never a part.

// Writes `size` bytes to `name` through a temporary file in the same
// directory, made durable before it takes the name. Without `replaceExisting` an
// existing entry of the name is left alone and the answer is Exists; where
// another program holds `name` open so that it cannot be replaced (only
// Windows has such holds), a moment's hold is waited out and a longer one is
// Locked. On any failure the temporary file is gone and `name` is as it was.
FileStatus replaceFile(const std::string& name, const unsigned char* bytes, std::size_t size,
                       bool replaceExisting);

}  // namespace huevox::platform
