// Whole files by name, and parts of them, for huevox2-map and the edition
// test, whose failures come back as the system's own description instead of
// ending the run; the current directory and names in folders. Also the last
// write of the standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace huevox {

// Reads a whole regular file; on failure false, with the system's
// description of the failure in `error`.
bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error);

// Reads a whole archive as readWholeFile does, holding a reader's lock while
// it reads, so that it never reads one that a pass is writing (the pass
// holds the exclusive lock meanwhile). A lock held elsewhere is waited for
// a little (kArchiveLockWaitMilliseconds); then the read is refused, with words that
// say so in `error`.
inline constexpr int kArchiveLockWaitMilliseconds = 3000;

// Takes a lock on `file` by `take` (platform::lockShared or
// platform::lockExclusive), waiting while another program holds one that
// stands in the way, for at most kArchiveLockWaitMilliseconds: it sleeps
// between tries, so the waiter's lock is never queued behind the holder's
// and a holder that stays is refused in time.
platform::FileStatus waitForLock(platform::FileHandle file,
                                 platform::FileStatus (*take)(platform::FileHandle));
bool readWholeArchive(const std::string& name, std::vector<unsigned char>& bytes,
                      std::string& error);

// A file's bytes at their own offsets, of which only the parts read are
// known, the others 0: the memory is asked of the system zeroed and left
// untouched where nothing is read into it, so that a page that holds no byte
// read takes none.
struct FileImage {
  struct Free {
    void operator()(unsigned char* bytes) const;
  };
  std::unique_ptr<unsigned char[], Free> data;
  std::size_t size = 0;
  std::span<unsigned char> bytes() const { return {data.get(), size}; }
};

// Reads those parts of regular file `name` into `image` (as large as the
// file) that `choose` asks for: it is handed a function that reads bytes
// [offset, offset + count) into the image at their place (as many as the
// file holds) and answers false when the read fails, and may look at what
// it read before it asks for more. With `asReader` the file is opened, and
// refused, as readWholeArchive opens it, under the reader's lock; else as
// readWholeFile does. False, with the system's description in `error`, when
// it cannot be opened or a read fails.
using ReadFilePart = std::function<bool(std::int64_t offset, std::size_t count)>;
bool readFileParts(const std::string& name, bool asReader, FileImage& image,
                   const std::function<void(const ReadFilePart&)>& choose, std::string& error);

// Up to `count` bytes of regular file `name` from the 0-based `offset`, and
// its size; false when it cannot be opened or read.
bool readFilePart(const std::string& name, std::int64_t offset, std::size_t count,
                  std::vector<unsigned char>& bytes, std::int64_t& size);

enum class WholeWrite { Written, NameTaken, Held, Failed };
// Writes `bytes` to `name` through a temporary file in the same directory,
// synced before it takes the name, so that a reader sees the old file or
// the whole new one. Without `replace` an existing entry of the name is left
// alone (NameTaken); Held where another program holds it open so that it
// cannot be replaced. On Failed, `error` holds the system's description.
WholeWrite writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                               bool replace, std::string& error);

// The name of the current directory; false, with the system's description
// of the failure in `error`, when it cannot be found (it was removed).
bool currentDirectoryName(std::string& path, std::string& error);

// Hands what is still held for the standard output to the system; false,
// with the system's description of the failure in `error`, when that write
// fails.
bool finishStandardOutput(std::string& error);

}  // namespace huevox
