// The letter-case rule: "a" to "z" stand for "A" to "Z", and no other byte
// changes (the display's code page puts other letters above 7Fh). Every
// platform's lookup of file names uses it, and the text rules of the
// services build on it, so the programs fold letters in one way.
#pragma once

#include <cstddef>
#include <string_view>

namespace huevox::platform {

constexpr char upperCaseLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lowerCaseLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool namesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCaseLetter(a[i]) != upperCaseLetter(b[i])) return false;
  }
  return true;
}

}  // namespace huevox::platform
