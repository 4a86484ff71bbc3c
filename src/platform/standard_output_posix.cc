// POSIX side of standard_output.h.
#include <cerrno>
#include <cstdio>

#include "platform/file_status_posix.h"
#include "platform/standard_output.h"

namespace huevox::platform {

FileStatus flushStandardOutput() {
  errno = 0;
  if (std::fflush(stdout) == 0) return {};
  // A failure that left no error number is still a failure.
  if (errno == 0) return {FileError::Other, 0};
  return posix::statusFromErrno(errno);
}

}  // namespace huevox::platform
