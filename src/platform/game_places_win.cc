// Windows side of game_places.h: folders read with FindFirstFileW, and the
// registry's values for Steam (SteamPath of the user, InstallPath of the
// machine) and for each game GOG installed (the "path" of each key under
// GOG.com\Games), in the 32-bit view where both stores write.
//
// Windows side of the system's words (game_places.h): a folder of the user's choice (where
// Freedoom was unpacked), the engine's .exe, and cmd's double quotes.
#include "platform/game_places.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/system_win.h"

namespace huevox::platform {
namespace {

// A string value of the registry, read in the 32-bit view; empty when there
// is none.
std::wstring registryText(HKEY root, const std::wstring& key, const wchar_t* value) {
  HKEY opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) !=
      ERROR_SUCCESS) {
    return {};
  }
  std::wstring text;
  DWORD size = 0;
  if (::RegGetValueW(opened, nullptr, value, RRF_RT_REG_SZ, nullptr, nullptr, &size) ==
          ERROR_SUCCESS &&
      size >= sizeof(wchar_t)) {
    text.assign(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(opened, nullptr, value, RRF_RT_REG_SZ, nullptr, text.data(), &size) ==
        ERROR_SUCCESS) {
      text.resize(size / sizeof(wchar_t));
    } else {
      text.clear();
    }
  }
  ::RegCloseKey(opened);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

void addFolder(std::vector<std::string>& folders, const std::wstring& folder) {
  if (!folder.empty()) folders.push_back(windows::narrowName(folder));
}

}  // namespace

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(windows::wideName(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(windows::narrowName(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

bool isFolder(const std::string& name) {
  const DWORD attributes = ::GetFileAttributesW(windows::wideName(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

char searchPathSeparator() {
  return ';';
}

RegisteredGameFolders registeredGameFolders() {
  RegisteredGameFolders folders;
  addFolder(folders.steam,
            registryText(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath"));
  addFolder(folders.steam,
            registryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Valve\\Steam", L"InstallPath"));
  HKEY games;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\GOG.com\\Games", 0,
                      KEY_READ | KEY_WOW64_32KEY, &games) != ERROR_SUCCESS) {
    return folders;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = sizeof name / sizeof name[0];
    if (::RegEnumKeyExW(games, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    const std::wstring key = std::wstring(L"SOFTWARE\\GOG.com\\Games\\") + name;
    addFolder(folders.gog, registryText(HKEY_LOCAL_MACHINE, key, L"path"));
  }
  ::RegCloseKey(games);
  return folders;
}

const SystemWords& systemWords() {
  static constexpr SystemWords kWords = {
      '"',
      "when left out the first game archive found in\n"
      "%HUEVOX2_FREEDOOM_DIR%, %DOOMWADDIR%, %DOOMWADPATH%, Steam's libraries and\n"
      "GOG's games, in this order (init --list shows them).\n",
      "unpack Freedoom's zip and set HUEVOX2_FREEDOOM_DIR to its folder",
      "dsda-doom.exe, in a folder on the PATH",
      true,
      false,
      "console window",
      "in PowerShell a colour in #RRGGBB needs quotes, \"#FF8000\": unquoted, PowerShell "
      "takes the # for a comment; cmd takes it as it stands",
  };
  return kWords;
}

std::string typedWord(std::string_view words) {
  std::string typed = "\"";
  std::size_t backslashes = 0;
  for (char c : words) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') typed.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    typed += c;
  }
  typed.append(backslashes, '\\');  // before the closing quote
  return typed + "\"";
}

std::string shellWord(std::string_view word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./:=+@,\\").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(word);
  if (word.find('"') != std::string_view::npos) {
    // cmd ends a quoted part at any quote, \" too: no quote is cmd's, each
    // of its special characters after a caret, which it takes away.
    std::string escaped;
    for (char c : typedWord(word)) {
      if (std::string_view("^&|<>()%!\"").find(c) != std::string_view::npos) escaped += '^';
      escaped += c;
    }
    return escaped;
  }
  // A % between quotes of its own, "%": cmd expands %NAME% inside quotes,
  // but no variable's name holds a quote.
  std::string typed = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '%') {
      typed.append(backslashes, '\\');  // before the closing quote
      typed += "\"%\"";
    } else {
      typed += c;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  typed.append(backslashes, '\\');
  return typed + "\"";
}

}  // namespace huevox::platform
