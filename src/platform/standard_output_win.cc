// Windows side of standard_output.h.
#include <windows.h>

#include <cstdio>

#include "platform/file_status_win.h"
#include "platform/standard_output.h"

namespace huevox::platform {

FileStatus flushStandardOutput() {
  // A write that failed before, when the buffer filled, is a failure too.
  if (std::ferror(stdout) != 0) {
    const DWORD earlier = ::GetLastError();
    std::fflush(stdout);
    if (earlier == ERROR_SUCCESS) return {FileError::Other, 0};
    return windows::statusFromCode(earlier);
  }
  ::SetLastError(ERROR_SUCCESS);
  if (std::fflush(stdout) == 0) return {};
  // The C library's write leaves the system's code of its failure.
  const DWORD code = ::GetLastError();
  if (code == ERROR_SUCCESS) return {FileError::Other, 0};
  return windows::statusFromCode(code);
}

}  // namespace huevox::platform
