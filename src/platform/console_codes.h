// The PC's codes of keys and colours, made from what terminals and consoles
// give: a terminal's bytes and a Windows console's key events as PC keys,
// and 24-bit colour sequences as a 16-colour console's attributes. No
// system call: built and tested on every platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace huevox::platform {

// --- A terminal's bytes as keys ----------------------------------------------
// Turns the bytes that an xterm-compatible terminal sends into PC keys: one
// character for an ordinary key, the byte 0 and a scan code for an extended
// key.

struct DecodedKey {
  enum Status {
    Complete,  // `consumed` bytes make one key (`text` empty: a key we drop)
    NeedMore   // a sequence has begun and may go on
  } status;
  std::size_t consumed = 0;
  std::string text;
  // The sequence said that Shift was held with the key (which the PC's
  // code of the key does not tell: Shift with an arrow is the arrow).
  bool shifted = false;
};

// How the terminal encodes the characters it sends: a byte each, or UTF-8
// (its locale's character set).
enum class KeyBytes { Single, Utf8 };

// The scan code that Alt with the letter, digit, '-' or '=' `c` gives, in
// either letter case; 0 for any other character.
unsigned char altScanCode(unsigned char c);

// Decodes the first key of `bytes` (never empty). With `final` set no more
// bytes will follow soon, so an unfinished sequence is taken as it stands
// (a lone Escape is Escape). From a UTF-8 terminal a character of several
// bytes is one key: its byte in the display's code page (437), or '?' for
// a character the code page lacks; a byte that begins no valid character
// is a key of its own, as from a terminal of single bytes.
DecodedKey decodeKey(std::string_view bytes, bool final, KeyBytes encoding = KeyBytes::Single);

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

// --- A console's key events as keys ------------------------------------------
// Turns a key event of the Windows console (its virtual-key code, its
// character and the modifier keys held) into the PC key that the terminal's
// bytes give on other systems: one character for an ordinary key, the byte 0
// and a scan code for an extended key. The same keys come out as
// decodeKey makes of an xterm's bytes. No system call: it builds and is
// tested everywhere.

struct ConsoleKeyPress {
  unsigned short virtualKey = 0;
  // The character of the key in the display's code page (1 to 255), or 0
  // when the key gives none.
  unsigned char character = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key; an empty text for a key that is dropped, as a terminal's key with
// no PC meaning is; nothing at all for a key that alone is no key press (a
// modifier key, Caps Lock, Num Lock).
std::optional<std::string> pcKey(const ConsoleKeyPress& press);

// --- A console's 16 colours --------------------------------------------------
// The 16 colours of a console that shows no 24-bit colour, and coloured
// text (the sequences of terminal.h) as runs of the console's character
// attributes.
//
// An attribute holds a foreground colour in its bits 0-3 and a background
// colour in bits 4-7, each the index of one of the console's 16 colours:
// bit 0 blue, 1 green, 2 red, 3 intensity (the Windows console's
// FOREGROUND_* and BACKGROUND_* bits). The bits above 7 are left as the
// console has them.

// Red, green and blue, 0 to 255 each: a colour of a sequence, of the
// console's table, or of a picture.
using Rgb = std::array<unsigned char, 3>;

// A console's colours in the order of their index.
using ConsoleColours = std::array<Rgb, 16>;

// The colours of the classic console, for one that does not tell its own.
inline constexpr ConsoleColours kClassicConsoleColours = {{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

// The colours a console tells (its colour table), or the classic ones where
// they are all one colour and so tell nothing (Wine's console gives 16
// blacks).
ConsoleColours toldOrClassicColours(const ConsoleColours& told);

// The index of the console colour nearest to `colour` (the least sum of the
// squared differences of red, green and blue); of two as near, the lower.
int nearestConsoleColour(const Rgb& colour, const ConsoleColours& colours);

struct AttributeRun {
  std::uint16_t attributes = 0;
  std::string text;  // UTF-8
  bool operator==(const AttributeRun&) const = default;
};

// Coloured text (`bytes`, UTF-8 with the sequences of terminal.h) as the
// console shows it: the text after each sequence in the nearest console
// colours that the sequences set so far, `defaults`' own at the start,
// where a colour is not set and after ESC [ 0 m. Neighbours with the same
// attributes are one run; no run is empty. A sequence of another form is
// left out.
std::vector<AttributeRun> attributeRuns(std::string_view bytes, std::uint16_t defaults,
                                        const ConsoleColours& colours);

// The text of coloured text (`bytes`, as above) without its sequences: what
// an output that shows no colour is given.
std::string withoutColourSequences(std::string_view bytes);

}  // namespace huevox::platform
