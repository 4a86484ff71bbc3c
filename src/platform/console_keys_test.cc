#include "platform/console_keys.h"

#include <gtest/gtest.h>

#include "platform/key_decoder.h"

namespace huevox::platform {
namespace {

std::string ext(unsigned char code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

// Modifier sets, as the console reports them.
enum Held { None, Shift, Ctrl, Alt, CtrlAlt, CtrlShift };

ConsoleKeyPress press(unsigned short virtualKey, unsigned char character, Held held = None) {
  ConsoleKeyPress p;
  p.virtualKey = virtualKey;
  p.character = character;
  p.shift = held == Shift || held == CtrlShift;
  p.ctrl = held == Ctrl || held == CtrlAlt || held == CtrlShift;
  p.alt = held == Alt || held == CtrlAlt;
  return p;
}

TEST(ConsoleKeys, GiveThePcKeysThatATerminalsBytesGive) {
  struct Case {
    ConsoleKeyPress press;
    std::string key;
    // The bytes an xterm sends for the same key, where it sends any.
    std::string xterm;
  };
  const Case cases[] = {
      {press('A', 'a'), "a", "a"},
      {press('A', 'A', Shift), "A", "A"},
      {press('C', 3, Ctrl), "\x03", "\x03"},
      {press(0x0D, '\r'), "\r", "\r"},
      {press(0x0D, '\n', Ctrl), "\n", "\n"},
      {press(0x08, 8), "\x08", "\x7f"},
      {press(0x08, 0x7F, Ctrl), "\x08", "\x08"},
      {press(0x09, '\t'), "\t", "\t"},
      {press(0x09, '\t', Shift), ext(scan::kShiftTab), "\x1b[Z"},
      {press(0x1B, 0), "\x1b", "\x1b"},
      {press(0x1B, 0x1B), "\x1b", "\x1b"},
      {press(0x1B, 0x1B, Alt), "", "\x1b\x1b"},
      {press(0x26, 0), ext(scan::kUp), "\x1b[A"},
      {press(0x28, 0, Shift), ext(scan::kDown), "\x1b[1;2B"},
      {press(0x25, 0, Ctrl), ext(scan::kCtrlLeft), "\x1b[1;5D"},
      {press(0x27, 0, Ctrl), ext(scan::kCtrlRight), "\x1b[1;5C"},
      {press(0x26, 0, Ctrl), "", "\x1b[1;5A"},
      {press(0x24, 0), ext(scan::kHome), "\x1b[H"},
      {press(0x23, 0), ext(scan::kEnd), "\x1b[F"},
      {press(0x24, 0, Ctrl), ext(scan::kCtrlHome), "\x1b[1;5H"},
      {press(0x23, 0, Ctrl), ext(scan::kCtrlEnd), "\x1b[1;5F"},
      {press(0x21, 0), ext(scan::kPageUp), "\x1b[5~"},
      {press(0x22, 0), ext(scan::kPageDown), "\x1b[6~"},
      {press(0x21, 0, Ctrl), ext(scan::kCtrlPageUp), "\x1b[5;5~"},
      {press(0x22, 0, Ctrl), ext(scan::kCtrlPageDown), "\x1b[6;5~"},
      {press(0x2D, 0), ext(scan::kInsert), "\x1b[2~"},
      {press(0x2E, 0), ext(scan::kDelete), "\x1b[3~"},
      {press(0x2E, 0, Ctrl), "", "\x1b[3;5~"},
      {press(0x25, 0, Alt), "", "\x1b[1;3D"},
      {press(0x70, 0), ext(scan::kF1), "\x1bOP"},
      {press(0x79, 0), ext(0x44), "\x1b[21~"},
      {press(0x7A, 0), ext(scan::kF11), "\x1b[23~"},
      {press(0x7B, 0), ext(scan::kF12), "\x1b[24~"},
      {press(0x70, 0, Shift), ext(0x54), "\x1b[1;2P"},
      {press(0x74, 0, Ctrl), ext(0x62), "\x1b[15;5~"},
      {press(0x7B, 0, Alt), ext(0x8C), "\x1b[24;3~"},
      {press(0x70, 0, CtrlShift), "", "\x1b[1;6P"},
      {press('X', 'x', Alt), ext(0x2D), "\x1bx"},
      {press('1', '1', Alt), ext(0x78),
       "\x1b"
       "1"},
      {press(0xBB, '=', Alt), ext(0x83), "\x1b="},
      {press(0xBC, ',', Alt), "", "\x1b,"},
      {press(0x32, 0, Ctrl), ext(0x03), std::string(1, '\0')},
      {press(0x20, 0, Ctrl), ext(0x03), std::string(1, '\0')},
      // AltGr (Ctrl with Alt) gives its character.
      {press('Q', '@', CtrlAlt), "@", ""},
      // A key outside ASCII, already in the display's code page.
      {press(0xDE, 0x84), "\x84", ""},
      // Keys of no PC meaning.
      {press(0x0C, 0), "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> key = pcKey(c.press);
    ASSERT_TRUE(key.has_value()) << "virtual key " << c.press.virtualKey;
    EXPECT_EQ(*key, c.key) << "virtual key " << c.press.virtualKey;
    if (c.xterm.empty()) continue;
    const DecodedKey decoded = decodeKey(c.xterm, true);
    EXPECT_EQ(decoded.text, c.key)
        << "virtual key " << c.press.virtualKey << " against the xterm bytes";
  }
}

TEST(ConsoleKeys, ModifierKeysAloneAreNoKeyPress) {
  for (int code : {0x10, 0x11, 0x12, 0x14, 0x90, 0x91, 0xA0, 0xA5, 0x5B, 0}) {
    const auto key = static_cast<unsigned short>(code);
    EXPECT_FALSE(pcKey(press(key, 0)).has_value()) << key;
    EXPECT_FALSE(pcKey(press(key, 0, Ctrl)).has_value()) << key;
  }
}

}  // namespace
}  // namespace huevox::platform
