// Shared by the Windows twins of this layer only (never included above it):
// names in UTF-16 and the rules of their separators and roots, the sorting
// of system error codes into the platform-neutral kinds, and the injected
// faults.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace huevox::platform::windows {

// --- Names -------------------------------------------------------------------
// Shared by the Windows calls of this layer that take names (never included
// above it): names in UTF-16, and the rules of their separators and roots.

// Text as the programs hold it (UTF-8) in UTF-16, and back.
std::wstring wideText(std::string_view text);
std::string narrowName(std::wstring_view name);

// A name for the system's wide calls: in UTF-16, and in the long form
// ("\\?\C:\...", "\\?\UNC\server\...") when it is too long for the
// short one, which systems before Windows 10 (or with long names turned
// off) limit to MAX_PATH characters.
std::wstring wideName(std::string_view name);
std::wstring longForm(std::wstring name);

inline bool isSeparator(char c) {
  return c == '\\' || c == '/';
}
inline bool isSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// A name that depends on neither the current directory nor the current
// drive: "C:\x" or "\\server\x". "\x" (the current drive's) and "C:x" (the
// drive's current directory) are not.
inline bool isAbsoluteName(std::string_view name) {
  return (name.size() >= 3 && name[1] == ':' && isSeparator(name[2])) ||
         (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]));
}

// --- The end of a run --------------------------------------------------------
// Shared by the console's key waits (terminal_win.cc) and the start-up file
// (program_start_win.cc).

// Whether the program has waited for a key at its end already (the closing
// step's "Hit any key to return to system"): a window of its own then needs
// no second wait before it closes.
bool waitedForClosingKey();

// --- Statuses ----------------------------------------------------------------
// Shared by the Windows file calls of this layer only (never included above
// it): the sorting of system error codes into the platform-neutral kinds,
// and the injected faults.

// The status for a system error code, and for the calling thread's last
// one (GetLastError).
FileStatus statusFromCode(unsigned long code);
FileStatus lastStatus();

// Counts one call for the fault injection; true, with the injected error in
// `status`, when this call is to fail.
bool injectedFault(FileStatus* status);

}  // namespace huevox::platform::windows
