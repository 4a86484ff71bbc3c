// Windows side of system_words.h: a folder of the user's choice (where
// Freedoom was unpacked), the engine's .exe, and cmd's double quotes.
#include <windows.h>

#include "platform/file_names_win.h"
#include "platform/system_words.h"

namespace huevox::platform {

const SystemWords& systemWords() {
  static constexpr SystemWords kWords = {
      '"',
      "freedoom2.wad, else freedoom1.wad, when left\n"
      "out (in the folder of huevox2-map.exe, or in the folder that the\n"
      "environment variable HUEVOX2_FREEDOOM_DIR names).\n",
      "unpack Freedoom's zip beside huevox2-map.exe or set HUEVOX2_FREEDOOM_DIR to its folder",
      "dsda-doom.exe, in a folder on the PATH",
  };
  return kWords;
}

std::string freedoomFolder() {
  // The folder of this program's .exe.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return ".";
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::size_t end = name.find_last_of(L"\\/");
  return end == std::wstring::npos ? "." : windows::narrowName(name.substr(0, end));
}

}  // namespace huevox::platform
