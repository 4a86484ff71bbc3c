// POSIX side of the standard output and error (standard_streams.h).
//
// POSIX side of the program's words: the bytes of argv; and of its window:
// a terminal, never one of its own.
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstdio>

#include "platform/system_posix.h"

namespace huevox::platform {

FileStatus flushStandardOutput() {
  // A write that failed before, when the buffer filled, is a failure too;
  // the error number it left is the best word on it that there is.
  if (std::ferror(stdout) != 0) {
    const int earlier = errno;
    std::fflush(stdout);
    if (earlier == 0) return {FileError::Other, 0};
    return posix::statusFromErrno(earlier);
  }
  errno = 0;
  if (std::fflush(stdout) == 0) return {};
  // A failure that left no error number is still a failure.
  if (errno == 0) return {FileError::Other, 0};
  return posix::statusFromErrno(errno);
}

void writeStandardText(StandardStream stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream == StandardStream::Error ? stderr : stdout);
}

std::vector<std::string> programArguments(int argc, const char* const* argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool consoleWindowIsOwn() {
  return false;
}

}  // namespace huevox::platform
