// Windows side of program_arguments.h: GetCommandLineW split by
// CommandLineToArgvW, so that a name in any script arrives whole, where the
// C library's argv holds it in the ANSI code page ("?" for what that lacks).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/file_names_win.h"
#include "platform/program_arguments.h"

namespace huevox::platform {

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

}  // namespace huevox::platform
