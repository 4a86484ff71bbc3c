// Files under small numbers: open for reading or writing, reads and writes
// of a few bytes at a 1-based position or where the last transfer ended, and
// the end-of-file rule; for the pass, sizes, direct reads and mappings of
// open files. Nothing is ever created or truncated. Every failure ends the
// run through the fatal error report. Besides, whole files by name for
// huevox2-map, whose failures come back as the system's own description,
// and what it asks of names: one file or two, the folders they lie in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_mappings.h"
#include "services/run_end.h"

namespace huevox {

using Where = std::source_location;

void openForReading(int number, std::string_view name, const Where& where = Where::current());
// Also takes an exclusive advisory lock: a second writer is refused with
// "Permission denied", as a sharing violation.
void openForWriting(int number, std::string_view name, const Where& where = Where::current());
void readAt(int number, std::int32_t position, void* target, int count,
            const Where& where = Where::current());
void readNext(int number, void* target, int count, const Where& where = Where::current());
void setPosition(int number, std::int32_t position, const Where& where = Where::current());
void writeAt(int number, std::int32_t position, const void* source, int count,
             const Where& where = Where::current());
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
  platform::Mapping mapping;
  FileView() = default;
  ~FileView() { platform::unmap(mapping); }
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  unsigned char* data() const { return mapping.data; }
  std::size_t size() const { return mapping.size; }
};

// A shared read-write mapping of bytes [offset, offset + size) of open file
// `number`, at any offset: each store is in the file at once.
void mapForWriting(int number, std::int64_t offset, std::size_t size, FileView& view,
                   const Where& where = Where::current());
// A read-only mapping of the whole of open file `number`; false, with
// nothing mapped, when the file is of a kind that cannot be mapped (a pipe
// or a device), so that the caller reads it instead.
bool mapForReading(int number, FileView& view, const Where& where = Where::current());
// Makes the stores into a mapping durable.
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

// Whether an entry of this exact name exists, of any kind (a link need not
// lead anywhere, a file need not be readable).
bool entryExists(const std::string& name);

// The name an open would use for `name`: the letter-case rule applied.
std::string resolveFileName(std::string_view name);

// Reads a whole regular file; on failure false, with the system's
// description of the failure in `error`.
bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error);

enum class WholeWrite { Written, NameTaken, Failed };
// Writes `bytes` to `name` through a temporary file in the same directory,
// synced before it takes the name, so that a reader sees the old file or
// the whole new one. Without `replace` an existing entry of the name is left
// alone (NameTaken). On Failed, `error` holds the system's description.
WholeWrite writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                               bool replace, std::string& error);

// True when both names lead to one existing file or folder (links
// followed); a device or a pipe is never the same as anything.
bool isSameFile(const std::string& a, const std::string& b);

// The name of the current directory; false, with the system's description
// of the failure in `error`, when it cannot be found (it was removed).
bool currentDirectoryName(std::string& path, std::string& error);

// The folder that holds `file`, as an absolute name: `file` read against
// `directory` (the current directory's name) when it is relative, less its
// last part, as it is written (no link followed, no "." or ".." taken out).
std::string absoluteFolderOf(const std::string& file, const std::string& directory);

// `name` in `folder`, joined by the system's own separator ("/", "\\").
std::string nameInFolder(const std::string& folder, const std::string& name);

// Whether `folder` is `root` or lies inside it, both as they resolve now
// (links followed); false when either cannot be resolved.
bool folderLiesWithin(const std::string& folder, const std::string& root);

// Hands what is still held for the standard output to the system; false,
// with the system's description of the failure in `error`, when that write
// fails.
bool finishStandardOutput(std::string& error);

// Reads the test-only fault injection from the environment (see
// platform/fault_injection.h).
void loadFileFaultInjection();

}  // namespace huevox
