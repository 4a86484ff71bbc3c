// Virtual-key codes (as Microsoft's documentation lists them) to PC keys.
#include "platform/console_keys.h"

#include "platform/key_decoder.h"

namespace huevox::platform {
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

std::string extended(unsigned char scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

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

}  // namespace huevox::platform
