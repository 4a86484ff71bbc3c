// xterm key sequences to PC keys.
//
// Received from the terminal:
//   ESC [ A/B/C/D, ESC O A/B/C/D      Up, Down, Right, Left
//   ESC [ H/F, ESC O H/F              Home, End (also ESC [ 1~ 4~ 7~ 8~)
//   ESC [ 2~ 3~ 5~ 6~                 Ins, Del, PgUp, PgDn
//   ESC O P..S, ESC [ 11~..15~        F1..F4/F5 (ESC [ [ A..E on the Linux console)
//   ESC [ 17~..21~ 23~ 24~            F6..F10, F11, F12
//   ESC [ 1 ; m X, ESC [ n ; m ~      the same keys with Shift (m=2), Alt (3), Ctrl (5)
//   ESC O m X                         the same with the modifier in SS3 form
//   ESC [ Z                           Shift-Tab
//   ESC x                             Alt with the key x
//   ESC ESC                           Alt with Escape (dropped); ESC ESC
//                                     before a sequence: Alt with its key
//   DEL (7Fh)                         Backspace
//   NUL                               Ctrl-2 (Ctrl-Space)
//   C2h..F4h and what follows         one character, on a UTF-8 terminal
//
// A sequence is taken whole, whatever its final byte: one that names no PC
// key is dropped, never left to act as keys byte by byte. One cut short by a
// pause (Alt with [ or O, or a sequence whose rest was lost) is dropped
// whole too; only a lone Escape is Escape.
//
// Virtual-key codes (as Microsoft's documentation lists them) to PC keys.
//
// The nearest console colours, the same on every system (so they are tested
// everywhere).
#include "platform/console_codes.h"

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
// A key of a sequence, with whether Shift was held.
DecodedKey sequenceKey(std::size_t consumed, Modifier m, std::string text) {
  DecodedKey key = complete(consumed, std::move(text));
  key.shifted = m == kShift && !key.text.empty();
  return key;
}

// ESC [ ... or ESC O ...: parameters from `start`, then a final byte from
// 40h to 7Eh. In the SS3 form (`ss3`) a lone parameter is the modifier
// (ESC O 2 Q); in the CSI form the second is (ESC [ 1 ; 2 Q). A sequence
// that a pause cuts short is dropped whole, as is one broken by a control
// byte (which is then a key of its own).
DecodedKey decodeSequence(std::string_view bytes, bool final, std::size_t start, bool ss3) {
  std::vector<int> parameters{0};
  for (std::size_t i = start; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (parameters.back() < 10000) parameters.back() = parameters.back() * 10 + (c - '0');
    } else if (c == ';') {
      parameters.push_back(0);
    } else if (c >= 0x20 && c <= 0x3F) {
      // other parameter and intermediate bytes: keep reading
    } else if (c >= 0x40 && c <= 0x7E) {
      const int modifier =
          parameters.size() > 1 ? parameters[1] : (ss3 && i > start ? parameters[0] : 0);
      const Modifier m = modifierFrom(modifier);
      std::string text = c == '~' && !ss3 ? tildeKey(parameters[0], m) : letterKey(char(c), m);
      return sequenceKey(i + 1, m, std::move(text));
    } else {
      return dropped(i);
    }
  }
  return final ? dropped(bytes.size()) : needMore();
}

DecodedKey decodeControlSequence(std::string_view bytes, bool final) {
  std::size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {  // Linux console F1..F5
    if (i + 1 >= bytes.size()) return final ? dropped(bytes.size()) : needMore();
    char c = bytes[i + 1];
    if (c >= 'A' && c <= 'E') return complete(4, functionKey(c - 'A' + 1, kPlain));
    return dropped(4);
  }
  return decodeSequence(bytes, final, i, false);
}

// The characters of code page 437 from 80h to FFh.
constexpr char32_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

char codePageByte(char32_t character) {
  for (std::size_t i = 0; i < 128; ++i) {
    if (kCodePage437[i] == character) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// A UTF-8 character of two to four bytes at the start of `bytes`: Complete
// with its key, NeedMore while it may still be completed, or nothing
// consumed when its bytes are no valid character.
DecodedKey decodeUtf8(std::string_view bytes, bool final) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t character = 0;
  unsigned char low = 0x80;   // the second byte's range, which rules out
  unsigned char high = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return dropped(0);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return final ? dropped(0) : needMore();
    const unsigned char next = static_cast<unsigned char>(bytes[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return dropped(0);
    character = (character << 6) | (next & 0x3F);
  }
  return complete(length, std::string(1, codePageByte(character)));
}

// Function keys with Alt, from the plain key's scan code; nothing for
// another key.
std::string withAlt(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return {};
  const unsigned char code = static_cast<unsigned char>(key[1]);
  if (code >= scan::kF1 && code < scan::kF1 + 10) {
    return extended(static_cast<unsigned char>(0x68 + (code - scan::kF1)));
  }
  if (code == scan::kF11 || code == scan::kF12) {
    return extended(static_cast<unsigned char>(0x8B + (code - scan::kF11)));
  }
  return {};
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

DecodedKey decodeKey(std::string_view bytes, bool final, KeyBytes encoding) {
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x7F) return complete(1, "\x08");
  if (first == 0) return complete(1, extended(0x03));
  if (first >= 0x80 && encoding == KeyBytes::Utf8) {
    DecodedKey character = decodeUtf8(bytes, final);
    if (character.status == DecodedKey::NeedMore || character.consumed > 0) return character;
  }
  if (first != kEscape) return complete(1, std::string(1, char(first)));
  if (bytes.size() == 1) {
    return final ? complete(1, std::string(1, kEscape)) : needMore();
  }
  const char second = bytes[1];
  if (second == '[') return decodeControlSequence(bytes, final);
  if (second == 'O') return decodeSequence(bytes, final, 2, true);
  if (second == kEscape) {
    // Alt with Escape, or Alt with the key of a sequence that follows.
    if (bytes.size() == 2) return final ? dropped(2) : needMore();
    if (bytes[2] != '[' && bytes[2] != 'O') return dropped(2);
    const DecodedKey key = decodeKey(bytes.substr(1), final, encoding);
    if (key.status == DecodedKey::NeedMore) return key;
    return complete(1 + key.consumed, withAlt(key.text));
  }
  if (static_cast<unsigned char>(second) >= 0x80 && encoding == KeyBytes::Utf8) {
    // Alt with a character of several bytes: no PC key.
    const DecodedKey character = decodeUtf8(bytes.substr(1), final);
    if (character.status == DecodedKey::NeedMore) return character;
    if (character.consumed > 0) return dropped(1 + character.consumed);
  }
  if (unsigned char code = altScanCode(static_cast<unsigned char>(second)); code != 0)
    return complete(2, extended(code));
  // Alt with a key that has no extended code (Backspace, Enter, punctuation).
  return dropped(2);
}

namespace {

// Virtual-key codes.
namespace vk {
constexpr unsigned short kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                         kMenu = 0x12, kPause = 0x13, kCapital = 0x14, kEscape = 0x1B,
                         kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                         kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D,
                         kDelete = 0x2E, kDigit2 = 0x32, kLeftWindows = 0x5B, kRightWindows = 0x5C,
                         kApps = 0x5D, kF1 = 0x70, kF12 = 0x7B, kNumLock = 0x90, kScroll = 0x91,
                         kLeftShift = 0xA0, kRightMenu = 0xA5;
}  // namespace vk

// F1 to F12, plain and with Shift, Ctrl or Alt (one of them only).
std::string functionKey(int n, const ConsoleKeyPress& press) {
  static constexpr unsigned char kBase[4][2] = {
      {0x3B, 0x85}, {0x54, 0x87}, {0x5E, 0x89}, {0x68, 0x8B}};  // plain, Shift, Ctrl, Alt
  const int held = press.shift + press.ctrl + press.alt;
  if (held > 1) return {};
  const int row = press.shift ? 1 : press.ctrl ? 2 : press.alt ? 3 : 0;
  if (n <= 10) return extended(static_cast<unsigned char>(kBase[row][0] + n - 1));
  return extended(static_cast<unsigned char>(kBase[row][1] + n - 11));
}

// Each navigation key: its scan code, and with Ctrl (0: dropped).
struct Navigation {
  unsigned short virtualKey;
  unsigned char plain;
  unsigned char withCtrl;
};
constexpr Navigation kNavigation[] = {
    {vk::kLeft, scan::kLeft, scan::kCtrlLeft},
    {vk::kRight, scan::kRight, scan::kCtrlRight},
    {vk::kUp, scan::kUp, 0},
    {vk::kDown, scan::kDown, 0},
    {vk::kHome, scan::kHome, scan::kCtrlHome},
    {vk::kEnd, scan::kEnd, scan::kCtrlEnd},
    {vk::kPrior, scan::kPageUp, scan::kCtrlPageUp},
    {vk::kNext, scan::kPageDown, scan::kCtrlPageDown},
    {vk::kInsert, scan::kInsert, 0},
    {vk::kDelete, scan::kDelete, 0},
};

bool isModifierOnly(unsigned short key) {
  return key == vk::kShift || key == vk::kControl || key == vk::kMenu || key == vk::kCapital ||
         key == vk::kNumLock || key == vk::kScroll || key == vk::kLeftWindows ||
         key == vk::kRightWindows || key == vk::kApps || key == vk::kPause ||
         (key >= vk::kLeftShift && key <= vk::kRightMenu) || key == 0;
}

}  // namespace

std::optional<std::string> pcKey(const ConsoleKeyPress& press) {
  const unsigned short key = press.virtualKey;
  if (key >= vk::kF1 && key <= vk::kF12) return functionKey(key - vk::kF1 + 1, press);
  for (const Navigation& row : kNavigation) {
    if (row.virtualKey != key) continue;
    if (press.alt) return std::string();
    if (press.ctrl) return row.withCtrl != 0 ? extended(row.withCtrl) : std::string();
    return extended(row.plain);
  }
  if (key == vk::kTab && press.shift && !press.ctrl && !press.alt) return extended(scan::kShiftTab);
  // Some consoles give Escape no character.
  if (key == vk::kEscape && !press.alt) return std::string(1, '\x1b');
  if (key == vk::kBack && !press.alt) return std::string(1, '\x08');
  // Ctrl-2 and Ctrl-Space: the NUL of a terminal.
  if (press.ctrl && !press.alt && press.character == 0 &&
      (key == vk::kDigit2 || key == vk::kSpace)) {
    return extended(0x03);
  }
  if (press.character != 0) {
    // Ctrl with Alt is AltGr on many keyboards: the character it gives.
    if (press.alt && !press.ctrl) {
      const unsigned char code = altScanCode(press.character);
      return code != 0 ? extended(code) : std::string();
    }
    if (press.character == 0x7F) return std::string(1, '\x08');  // Ctrl-Backspace
    return std::string(1, static_cast<char>(press.character));
  }
  if (key == vk::kReturn) return std::string(1, '\r');
  if (isModifierOnly(key)) return std::nullopt;
  return std::string();
}

namespace {

constexpr std::uint16_t kForegroundBits = 0x000F;
constexpr std::uint16_t kBackgroundBits = 0x00F0;

int squaredDistance(const Rgb& a, const Rgb& b) {
  int sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const int difference = static_cast<int>(a[i]) - static_cast<int>(b[i]);
    sum += difference * difference;
  }
  return sum;
}

void append(std::vector<AttributeRun>& runs, std::uint16_t attributes, std::string_view text) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().text += text;
  } else {
    runs.push_back(AttributeRun{attributes, std::string(text)});
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The attributes after the sequence whose parameters are `parameters` (the
// text between ESC [ and m); `attributes` where it is of no known form.
std::uint16_t afterSequence(std::string_view parameters, std::uint16_t attributes,
                            std::uint16_t defaults, const ConsoleColours& colours) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (numbers.back() <= 255) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  if (numbers.size() == 1 && numbers[0] == 0) return defaults;
  if (numbers.size() != 5 || (numbers[0] != 38 && numbers[0] != 48) || numbers[1] != 2) {
    return attributes;
  }
  for (std::size_t i = 2; i < 5; ++i) {
    if (numbers[i] > 255) return attributes;
  }
  const int nearest = nearestConsoleColour(
      {static_cast<unsigned char>(numbers[2]), static_cast<unsigned char>(numbers[3]),
       static_cast<unsigned char>(numbers[4])},
      colours);
  if (numbers[0] == 38) {
    return static_cast<std::uint16_t>((attributes & ~kForegroundBits) | nearest);
  }
  return static_cast<std::uint16_t>((attributes & ~kBackgroundBits) | nearest << 4);
}

}  // namespace

ConsoleColours toldOrClassicColours(const ConsoleColours& told) {
  for (const Rgb& colour : told) {
    if (colour != told[0]) return told;
  }
  return kClassicConsoleColours;
}

int nearestConsoleColour(const Rgb& colour, const ConsoleColours& colours) {
  int nearest = 0;
  int least = squaredDistance(colour, colours[0]);
  for (std::size_t i = 1; i < colours.size(); ++i) {
    if (const int distance = squaredDistance(colour, colours[i]); distance < least) {
      nearest = static_cast<int>(i);
      least = distance;
    }
  }
  return nearest;
}

std::vector<AttributeRun> attributeRuns(std::string_view bytes, std::uint16_t defaults,
                                        const ConsoleColours& colours) {
  std::vector<AttributeRun> runs;
  std::uint16_t attributes = defaults;
  std::size_t textStart = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      ++at;
      continue;
    }
    std::size_t end = at + 2;
    while (end < bytes.size() && (isDigit(bytes[end]) || bytes[end] == ';')) ++end;
    if (end >= bytes.size() || bytes[end] != 'm') {
      ++at;  // no sequence of ours: the escape is text
      continue;
    }
    append(runs, attributes, bytes.substr(textStart, at - textStart));
    attributes = afterSequence(bytes.substr(at + 2, end - at - 2), attributes, defaults, colours);
    at = end + 1;
    textStart = at;
  }
  append(runs, attributes, bytes.substr(textStart));
  return runs;
}

std::string withoutColourSequences(std::string_view bytes) {
  std::string text;
  for (const AttributeRun& run : attributeRuns(bytes, 0, kClassicConsoleColours)) text += run.text;
  return text;
}

}  // namespace huevox::platform
