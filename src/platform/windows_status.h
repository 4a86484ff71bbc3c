// Shared by the Windows file calls of this layer: names in UTF-16, the
// sorting of system error codes into the platform-neutral kinds, and the
// injected faults.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace huevox::platform::windows {

// A name as the program holds it (the bytes of the ANSI code page, as the
// command line gives them) in UTF-16, and back.
std::wstring wideName(std::string_view name);
std::string narrowName(std::wstring_view name);

// The status for a system error code (GetLastError).
FileStatus statusFromCode(unsigned long code);
FileStatus lastStatus();

// Counts one call for the fault injection; true, with the injected error in
// `status`, when this call is to fail.
bool injectedFault(FileStatus* status);

}  // namespace huevox::platform::windows
