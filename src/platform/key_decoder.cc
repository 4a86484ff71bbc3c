// xterm key sequences to PC keys.
//
// Received from the terminal:
//   ESC [ A/B/C/D, ESC O A/B/C/D      Up, Down, Right, Left
//   ESC [ H/F, ESC O H/F              Home, End (also ESC [ 1~ 4~ 7~ 8~)
//   ESC [ 2~ 3~ 5~ 6~                 Ins, Del, PgUp, PgDn
//   ESC O P..S, ESC [ 11~..15~        F1..F4/F5 (ESC [ [ A..E on the Linux console)
//   ESC [ 17~..21~ 23~ 24~            F6..F10, F11, F12
//   ESC [ 1 ; m X, ESC [ n ; m ~      the same keys with Shift (m=2), Alt (3), Ctrl (5)
//   ESC [ Z                           Shift-Tab
//   ESC x                             Alt with the key x
//   DEL (7Fh)                         Backspace
//   NUL                               Ctrl-2 (Ctrl-Space)
#include "platform/key_decoder.h"

#include <vector>

namespace huevox::platform {
namespace {

constexpr char kEscape = 0x1B;

enum Modifier { kPlain, kShift, kAlt, kCtrl, kOther };

Modifier modifierFrom(int parameter) {
  switch (parameter) {
    case 0:
    case 1:
      return kPlain;
    case 2:
      return kShift;
    case 3:
      return kAlt;
    case 5:
      return kCtrl;
    default:
      return kOther;
  }
}

std::string extended(unsigned char scanCode) {
  return std::string(1, '\0') + char(scanCode);
}

DecodedKey complete(std::size_t consumed, std::string text) {
  return {DecodedKey::Complete, consumed, std::move(text)};
}

DecodedKey needMore() {
  return {DecodedKey::NeedMore, 0, {}};
}

DecodedKey dropped(std::size_t consumed) {
  return {DecodedKey::Complete, consumed, {}};
}

// Function key `n` (1 to 12) with a modifier.
std::string functionKey(int n, Modifier m) {
  static constexpr unsigned char kBase[4][2] = {
      {0x3B, 0x85}, {0x54, 0x87}, {0x5E, 0x89}, {0x68, 0x8B}};  // plain, Shift, Ctrl, Alt
  int row = m == kPlain ? 0 : m == kShift ? 1 : m == kCtrl ? 2 : m == kAlt ? 3 : -1;
  if (row < 0) return {};
  if (n <= 10) return extended(static_cast<unsigned char>(kBase[row][0] + n - 1));
  return extended(static_cast<unsigned char>(kBase[row][1] + n - 11));
}

// The navigation keys: the scan code alone, with Ctrl, and whether Shift
// keeps the plain key. Alt with them, and Ctrl with Up, Down, Ins and Del,
// are keys of the enhanced keyboard that the console drops.
std::string navigationKey(unsigned char plain, Modifier m) {
  if (m == kPlain || m == kShift) return extended(plain);
  if (m != kCtrl) return {};
  switch (plain) {
    case scan::kLeft:
      return extended(scan::kCtrlLeft);
    case scan::kRight:
      return extended(scan::kCtrlRight);
    case scan::kHome:
      return extended(scan::kCtrlHome);
    case scan::kEnd:
      return extended(scan::kCtrlEnd);
    case scan::kPageUp:
      return extended(scan::kCtrlPageUp);
    case scan::kPageDown:
      return extended(scan::kCtrlPageDown);
    default:
      return {};
  }
}

std::string letterKey(char final, Modifier m) {
  switch (final) {
    case 'A':
      return m == kPlain || m == kShift ? extended(scan::kUp) : std::string();
    case 'B':
      return m == kPlain || m == kShift ? extended(scan::kDown) : std::string();
    case 'C':
      return navigationKey(scan::kRight, m);
    case 'D':
      return navigationKey(scan::kLeft, m);
    case 'H':
      return navigationKey(scan::kHome, m);
    case 'F':
      return navigationKey(scan::kEnd, m);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return functionKey(final - 'P' + 1, m);
    case 'Z':
      return extended(scan::kShiftTab);
    default:
      return {};
  }
}

std::string tildeKey(int code, Modifier m) {
  switch (code) {
    case 1:
    case 7:
      return navigationKey(scan::kHome, m);
    case 4:
    case 8:
      return navigationKey(scan::kEnd, m);
    case 2:
      return m == kPlain || m == kShift ? extended(scan::kInsert) : std::string();
    case 3:
      return m == kPlain || m == kShift ? extended(scan::kDelete) : std::string();
    case 5:
      return navigationKey(scan::kPageUp, m);
    case 6:
      return navigationKey(scan::kPageDown, m);
    default:
      break;
  }
  static constexpr int kFunctionCodes[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kFunctionCodes[i] == code) return functionKey(i + 1, m);
  }
  return {};
}

// ESC [ ... : parameters, then a final byte from 40h to 7Eh.
DecodedKey decodeControlSequence(std::string_view bytes, bool final) {
  std::size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {  // Linux console F1..F5
    if (i + 1 >= bytes.size()) {
      return final ? complete(1, std::string(1, kEscape)) : needMore();
    }
    char c = bytes[i + 1];
    if (c >= 'A' && c <= 'E') return complete(4, functionKey(c - 'A' + 1, kPlain));
    return dropped(4);
  }
  std::vector<int> parameters{0};
  for (; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (parameters.back() < 10000) parameters.back() = parameters.back() * 10 + (c - '0');
    } else if (c == ';') {
      parameters.push_back(0);
    } else if (c >= 0x20 && c <= 0x3F) {
      // other parameter and intermediate bytes: keep reading
    } else if (c >= 0x40 && c <= 0x7E) {
      Modifier m = modifierFrom(parameters.size() > 1 ? parameters[1] : 0);
      std::string text = c == '~' ? tildeKey(parameters[0], m) : letterKey(char(c), m);
      return complete(i + 1, std::move(text));
    } else {
      // Not a sequence after all: the Escape stands alone.
      return complete(1, std::string(1, kEscape));
    }
  }
  return final ? complete(1, std::string(1, kEscape)) : needMore();
}

}  // namespace

// Scan codes of the letters and digits for Alt with a key.
unsigned char altScanCode(unsigned char c) {
  static constexpr unsigned char kLetters[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

DecodedKey decodeKey(std::string_view bytes, bool final) {
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x7F) return complete(1, "\x08");
  if (first == 0) return complete(1, extended(0x03));
  if (first != kEscape) return complete(1, std::string(1, char(first)));
  if (bytes.size() == 1) {
    return final ? complete(1, std::string(1, kEscape)) : needMore();
  }
  const char second = bytes[1];
  if (second == '[') return decodeControlSequence(bytes, final);
  if (second == 'O') {
    if (bytes.size() == 2) {
      return final ? complete(1, std::string(1, kEscape)) : needMore();
    }
    std::string text = letterKey(bytes[2], kPlain);
    return text.empty() ? dropped(3) : complete(3, std::move(text));
  }
  if (second == kEscape) return complete(1, std::string(1, kEscape));
  if (unsigned char code = altScanCode(static_cast<unsigned char>(second)); code != 0)
    return complete(2, extended(code));
  // Alt with a key that has no extended code (Backspace, Enter, punctuation).
  return dropped(2);
}

}  // namespace huevox::platform
