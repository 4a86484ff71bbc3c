// Turns the bytes that an xterm-compatible terminal sends into PC keys: one
// character for an ordinary key, the byte 0 and a scan code for an extended
// key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace huevox::platform {

struct DecodedKey {
  enum Status {
    Complete,  // `consumed` bytes make one key (`text` empty: a key we drop)
    NeedMore   // a sequence has begun and may go on
  } status;
  std::size_t consumed = 0;
  std::string text;
};

// How the terminal encodes the characters it sends: a byte each, or UTF-8
// (its locale's character set).
enum class KeyBytes { Single, Utf8 };

// Decodes the first key of `bytes` (never empty). With `final` set no more
// bytes will follow soon, so an unfinished sequence is taken as it stands
// (a lone Escape is Escape). From a UTF-8 terminal a character of several
// bytes is one key: its byte in the display's code page (437), or '?' for
// a character the code page lacks; a byte that begins no valid character
// is a key of its own, as from a terminal of single bytes.
DecodedKey decodeKey(std::string_view bytes, bool final, KeyBytes encoding = KeyBytes::Single);

// The scan code that Alt with the letter, digit, '-' or '=' `c` gives, in
// either letter case; 0 for any other character.
unsigned char altScanCode(unsigned char c);

// The PC scan codes that the decoder and the line entry share.
namespace scan {
inline constexpr unsigned char kShiftTab = 0x0F;
inline constexpr unsigned char kF1 = 0x3B;  // F1..F10: 3Bh..44h
inline constexpr unsigned char kHome = 0x47;
inline constexpr unsigned char kUp = 0x48;
inline constexpr unsigned char kPageUp = 0x49;
inline constexpr unsigned char kLeft = 0x4B;
inline constexpr unsigned char kRight = 0x4D;
inline constexpr unsigned char kEnd = 0x4F;
inline constexpr unsigned char kDown = 0x50;
inline constexpr unsigned char kPageDown = 0x51;
inline constexpr unsigned char kInsert = 0x52;
inline constexpr unsigned char kDelete = 0x53;
inline constexpr unsigned char kCtrlPrintScreen = 0x72;
inline constexpr unsigned char kCtrlLeft = 0x73;
inline constexpr unsigned char kCtrlRight = 0x74;
inline constexpr unsigned char kCtrlEnd = 0x75;
inline constexpr unsigned char kCtrlPageDown = 0x76;
inline constexpr unsigned char kCtrlHome = 0x77;
inline constexpr unsigned char kCtrlPageUp = 0x84;
inline constexpr unsigned char kF11 = 0x85;
inline constexpr unsigned char kF12 = 0x86;
}  // namespace scan

}  // namespace huevox::platform
