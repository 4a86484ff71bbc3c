// Our stand-in for the operating system's file services: files opened
// without ever creating or truncating, positioned transfers, locks, syncs,
// sizes, and the letter-case rule for names. Every result carries a
// FileStatus; the services above turn it into a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace huevox::platform {

// An open file, as the system knows it; only this layer looks inside.
struct FileHandle {
  std::intptr_t value = -1;
  bool valid() const { return value != -1; }
};

// The name to open for `name`: the name itself when such an entry exists,
// else the one entry of its directory whose name equals it ignoring the case
// of "a" to "z" (the first in byte order when several do), else `name`.
// Only names without a directory part are looked up this way.
std::string resolveName(std::string_view name);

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

// Positioned transfers of `count` bytes at the 0-based `offset`; the file's
// own position is not used.
TransferResult readAtOffset(FileHandle file, void* target, std::size_t count, std::int64_t offset);
TransferResult writeAtOffset(FileHandle file, const void* source, std::size_t count,
                             std::int64_t offset);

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

}  // namespace huevox::platform
