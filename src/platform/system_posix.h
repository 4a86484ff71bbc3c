// Shared by the POSIX twins of this layer only (never included above
// it): the sorting of error numbers into the platform-neutral kinds, and the
// injected faults.
#pragma once

#include "platform/files.h"

namespace huevox::platform::posix {

// The status for an error number.
FileStatus statusFromErrno(int error);

// Counts one call for the fault injection; true, with the injected error in
// `status`, when this call is to fail.
bool injectedFault(FileStatus* status);

}  // namespace huevox::platform::posix
