// How a table case names itself in the list of tests. GoogleTest prints a
// case's parameter into the test's listing, and CTest makes that its test's
// name, so a name must be one short printable line: an input text in
// quotes, with control and high bytes as <XX>; a case whose input is long
// gives a label instead.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace huevox::testing {

inline std::string quotedInput(std::string_view text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

}  // namespace huevox::testing
