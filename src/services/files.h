// Files under small numbers: open for reading or writing, reads and writes
// of a few bytes at a 1-based position or where the last transfer ended, and
// the end-of-file rule. Nothing is ever created or truncated. Every failure
// ends the run through the fatal error report.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "services/run_end.h"

namespace huevox {

enum class FileAccess : std::uint8_t { Read = 1, Write = 2 };

struct OpenFile {
  std::uint8_t number = 0;
  int handle = -1;
  FileAccess access = FileAccess::Read;
  std::int32_t position = 0;  // 0-based offset of the next transfer
  bool dataLeft = true;       // false after a read that came up short
  std::string fullName;
};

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

// The open file under `number`, for callers that stream it in bulk (the
// pass); ends the run with "Bad file name or number" when none is open.
const OpenFile& requireOpenFile(int number, const Where& where = Where::current());

// Like readNext, but hands back how many of `count` bytes arrived instead of
// zero-filling; the end-of-file rule is the same.
int readNextBlock(int number, void* target, int count, const Where& where = Where::current());

// Makes the bytes written to file `number` durable (fsync).
void syncFile(int number, const Where& where = Where::current());

// The message that a platform error number stands for.
ErrorCode errorCodeForErrno(int error);

}  // namespace huevox
