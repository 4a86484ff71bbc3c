// Shared by the Windows file calls of this layer: names in UTF-16, the
// sorting of system error codes into the platform-neutral kinds, and the
// injected faults.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace huevox::platform::windows {

// Text as the programs hold it (UTF-8) in UTF-16, and back.
std::wstring wideText(std::string_view text);
std::string narrowName(std::wstring_view name);

// A name for the system's wide calls: in UTF-16, and in the long form
// ("\\?\C:\...", "\\?\UNC\server\...") when it is too long for the
// short one, which systems before Windows 10 (or with long names turned
// off) limit to MAX_PATH characters.
std::wstring wideName(std::string_view name);
std::wstring longForm(std::wstring name);

// The status for a system error code (GetLastError).
FileStatus statusFromCode(unsigned long code);
FileStatus lastStatus();

// Counts one call for the fault injection; true, with the injected error in
// `status`, when this call is to fail.
bool injectedFault(FileStatus* status);

}  // namespace huevox::platform::windows
