// Mappings of parts of open files: the pass writes the archive through one,
// and reads the pixel map through another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_error.h"
#include "platform/file_handles.h"

namespace huevox::platform {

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

}  // namespace huevox::platform
