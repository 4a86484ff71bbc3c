// The letter-case rule of file names that every platform's lookup shares:
// "A" to "Z" match "a" to "z", and no other byte changes.
#pragma once

#include <cstddef>
#include <string_view>

namespace huevox::platform {

inline bool namesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lowered = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowered(a[i]) != lowered(b[i])) return false;
  }
  return true;
}

}  // namespace huevox::platform
