// Shared by the Windows file calls of this layer only (never included above
// it): the sorting of system error codes into the platform-neutral kinds,
// and the injected faults.
#pragma once

#include "platform/file_error.h"

namespace huevox::platform::windows {

// The status for a system error code, and for the calling thread's last
// one (GetLastError).
FileStatus statusFromCode(unsigned long code);
FileStatus lastStatus();

// Counts one call for the fault injection; true, with the injected error in
// `status`, when this call is to fail.
bool injectedFault(FileStatus* status);

}  // namespace huevox::platform::windows
