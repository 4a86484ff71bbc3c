// Windows side of standard_output.h.
#include <windows.h>

#include <cstdio>

#include "platform/file_status_win.h"
#include "platform/standard_output.h"

namespace huevox::platform {

FileStatus flushStandardOutput() {
  ::SetLastError(ERROR_SUCCESS);
  if (std::fflush(stdout) == 0) return {};
  // The C library's write leaves the system's code of its failure.
  const DWORD code = ::GetLastError();
  if (code == ERROR_SUCCESS) return {FileError::Other, 0};
  return windows::statusFromCode(code);
}

}  // namespace huevox::platform
