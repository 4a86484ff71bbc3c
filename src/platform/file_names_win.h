// Shared by the Windows calls of this layer that take names (never included
// above it): names in UTF-16, and the rules of their separators and roots.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace huevox::platform::windows
