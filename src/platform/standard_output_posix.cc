// POSIX side of standard_output.h.
#include <cerrno>
#include <cstdio>

#include "platform/file_status_posix.h"
#include "platform/standard_output.h"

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

}  // namespace huevox::platform
