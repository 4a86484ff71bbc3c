// Files under small numbers: open for reading or writing, reads of a few
// bytes at a 1-based position or where the last transfer ended, and the
// end-of-file rule; for the pass, sizes, direct reads and mappings of open
// files; and the presence test of a name (found as an open finds it,
// platform::resolveFileName). Nothing is ever created or truncated. Every
// failure ends the run through the fatal error report (whole_files.h has
// the calls whose failures come back as text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "services/run_end.h"

namespace huevox {

using Where = std::source_location;

void openForReading(int number, std::string_view name, const Where& where = Where::current());
// Also takes an exclusive advisory lock, waiting for the holders of another
// lock to let go as a reader waits for a writer (kArchiveLockWaitMilliseconds);
// a lock still held then is refused with "Permission denied", as a sharing
// violation, after a line that says whether another program is reading the
// file or writing it.
void openForWriting(int number, std::string_view name, const Where& where = Where::current());

// Who held the lock that the last openForWriting was refused for: nobody
// (it got its lock, or failed otherwise), readers (their shared locks), or
// a writer.
enum class LockHolder { Nobody, Reader, Writer };
LockHolder lockRefusedBy();
void readAt(int number, std::int32_t position, void* target, int count,
            const Where& where = Where::current());
void readNext(int number, void* target, int count, const Where& where = Where::current());
void setPosition(int number, std::int32_t position, const Where& where = Where::current());
bool atEndOfFile(int number, const Where& where = Where::current());
void closeFile(int number, const Where& where = Where::current());
void closeAllFiles();

// Like readNext, but hands back how many of `count` bytes arrived instead of
// zero-filling; the end-of-file rule is the same.
int readNextBlock(int number, void* target, int count, const Where& where = Where::current());

// Makes the bytes written to file `number` durable.
void syncFile(int number, const Where& where = Where::current());

// The size of open file `number` in bytes.
std::int64_t fileSize(int number, const Where& where = Where::current());

// Reads up to `count` bytes at the 0-based `offset` of open file `number`
// (opened either way) straight from the file, leaving its position, its
// read-ahead and its end-of-file state alone; the count that arrived, short
// only at the end of the file.
std::size_t readDirect(int number, std::int64_t offset, void* target, std::size_t count,
                       const Where& where = Where::current());

// A mapping of part of an open file, let go of when it goes out of scope.
// Its bytes may only be touched inside runGuarded, since the file can shrink
// under us.
struct FileView {
  FileView();
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  unsigned char* data() const;  // null while nothing is mapped
  std::size_t size() const;

  struct Mapped;  // the system's mapping, known to numbered_files.cc alone
  std::unique_ptr<Mapped> mapped;
};

// A shared read-write mapping of bytes [offset, offset + size) of open file
// `number`, at any offset: each store is in the file at once.
void mapForWriting(int number, std::int64_t offset, std::size_t size, FileView& view,
                   const Where& where = Where::current());
// A read-only mapping of the whole of open file `number`; false, with
// nothing mapped, when the file is of a kind that cannot be mapped (a pipe
// or a device), so that the caller reads it instead.
bool mapForReading(int number, FileView& view, const Where& where = Where::current());
// Hands the stores into a mapping over to its file; syncFile of the file
// then makes them durable.
void syncView(const FileView& view, const Where& where = Where::current());
// Lets go of bytes [0, end) of a read-only view that is read front to back,
// so that what the process holds does not grow with the file.
void releaseReadPrefix(const FileView& view, std::size_t end);
void closeView(FileView& view);

// Runs `body`, which touches mapped bytes, so that a mapped file that shrank
// under us ends the run with "Device I/O error" instead of killing the
// process. `body` must not own resources.
void runGuarded(void (*body)(void*), void* context, const Where& where = Where::current());

// The presence test: whether `name` (found ignoring its letter case, as an
// open finds it) can be opened for reading as a regular file.
bool canOpenForReading(std::string_view name);

// Whether `name` (found as canOpenForReading finds it) exists but another
// program holds it open in a way that lets no one else read it.
bool heldByAnotherProgram(std::string_view name);

}  // namespace huevox
