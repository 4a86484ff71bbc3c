// Our stand-in for the operating system's file services: descriptors opened
// without ever creating or truncating, positioned transfers, locks, mappings,
// and the letter-case rule for names. Results carry the platform's error
// number; the services above turn it into a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace huevox::platform {

// The name to open for `name`: the name itself when such an entry exists,
// else the one entry of its directory whose name equals it ignoring the case
// of "a" to "z" (the first in byte order when several do), else `name`.
// Only names without a directory part are looked up this way.
std::string resolveName(std::string_view name);

struct OpenResult {
  int fd = -1;
  int error = 0;  // errno when fd is -1
};

// Opens an existing regular file, read-only or read-write; a directory is
// refused with EISDIR, a missing file with ENOENT.
OpenResult openExisting(const std::string& name, bool forWriting);

// Positioned transfers; the count of bytes moved, or -errno.
long readAt(int fd, void* target, std::size_t count, std::int64_t offset);
long writeAt(int fd, const void* source, std::size_t count, std::int64_t offset);

// 0 or an errno.
int lockExclusive(int fd);  // EWOULDBLOCK when another process holds it
int syncFile(int fd);
int closeFile(int fd);
int fileSize(int fd, std::int64_t* size);

// A shared read-write mapping of a whole file. Stores are visible to every
// reader of the file at once; syncMapping makes them durable.
struct Mapping {
  unsigned char* data = nullptr;
  std::size_t size = 0;
};
int mapShared(int fd, std::size_t size, bool writable, Mapping* mapping);
int syncMapping(const Mapping& mapping);
// Lets go of the pages of bytes [0, end) of a read-only mapping that is read
// front to back, so that what the process holds does not grow with the file.
void releaseMappedPrefix(const Mapping& mapping, std::size_t end);
void unmap(Mapping& mapping);

// Runs `body` so that a bus error (the mapped file shrank under us) returns
// EIO instead of killing the process. `body` must not own resources.
int guardMappedAccess(void (*body)(void*), void* context);

// Test-only fault injection: with HUEVOX2_FAULT=N:ERRNO in the environment,
// the Nth call of this layer (counting opens, transfers, locks, syncs,
// closes and mappings) fails with that errno. HUEVOX2_FAULT_COUNT=FILE
// writes the number of calls made to FILE at exit.
void loadFaultInjection();

}  // namespace huevox::platform
