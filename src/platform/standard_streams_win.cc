// Windows side of the standard output and error (standard_streams.h). Text reaches a console
// through WriteConsoleW, in UTF-16, so that every name shows as it is whatever the console's code
// page; a redirected stream gets the UTF-8 bytes.
//
// Windows side of the program's words: GetCommandLineW split by
// CommandLineToArgvW, so that a name in any script arrives whole, where the
// C library's argv holds it in the ANSI code page ("?" for what that lacks).
//
// Windows side of the program's window: a console that Explorer made for it.
#include "platform/standard_streams.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/system_win.h"

namespace huevox::platform {

namespace windows {

bool writeConsole(HANDLE console, std::string_view utf8) {
  // In pieces of a size every console host takes, never between the two
  // halves of a surrogate pair.
  constexpr std::size_t kPiece = 4096;
  const std::wstring text = wideText(utf8);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t count = std::min(kPiece, text.size() - at);
    if (at + count < text.size() && count > 1 && IS_HIGH_SURROGATE(text[at + count - 1])) {
      --count;
    }
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(count), &written, nullptr) ||
        written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace windows

namespace {

std::uint64_t ticksOf(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whether the process that started this one is Explorer (a double-click, a
// shortcut, the Run box): its parent, named explorer.exe, and started before
// this one, so that it is no later process that took over a gone parent's
// number.
bool startedByExplorer() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  const DWORD self = ::GetCurrentProcessId();
  DWORD parent = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && parent == 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  }
  bool explorer = false;
  entry.dwSize = sizeof entry;
  for (BOOL more = parent != 0 && ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID != parent) continue;
    explorer = ::CompareStringOrdinal(entry.szExeFile, -1, L"explorer.exe", -1, TRUE) == CSTR_EQUAL;
    break;
  }
  ::CloseHandle(snapshot);
  if (!explorer) return false;
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent);
  if (process == nullptr) return false;
  FILETIME parentStart, ended, kernel, user, selfStart;
  const bool older = ::GetProcessTimes(process, &parentStart, &ended, &kernel, &user) &&
                     ::GetProcessTimes(::GetCurrentProcess(), &selfStart, &ended, &kernel, &user) &&
                     ticksOf(parentStart) <= ticksOf(selfStart);
  ::CloseHandle(process);
  return older;
}

}  // namespace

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

void writeStandardText(StandardStream stream, std::string_view text) {
  const bool error = stream == StandardStream::Error;
  std::FILE* file = error ? stderr : stdout;
  HANDLE handle = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(handle, &mode)) {
    std::fwrite(text.data(), 1, text.size(), file);
    return;
  }
  std::fflush(file);
  windows::writeConsole(handle, text);
}

std::vector<std::string> programArguments(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(windows::narrowName(words[i]));
  ::LocalFree(words);
  return arguments;
}

// The only process of its console, the console has a window, and Explorer
// started the program: a window that Windows opened for it, which closes
// with it. A program started from cmd, PowerShell or Windows Terminal
// shares its console with the shell; one that a terminal of another kind
// started alone (Wine's, under a Unix terminal) has a console of its own
// that stays, as its parent is no Explorer.
bool consoleWindowIsOwn() {
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1 && ::GetConsoleWindow() != nullptr &&
         startedByExplorer();
}

}  // namespace huevox::platform
