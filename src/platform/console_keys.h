// Turns a key event of the Windows console (its virtual-key code, its
// character and the modifier keys held) into the PC key that the terminal's
// bytes give on other systems: one character for an ordinary key, the byte 0
// and a scan code for an extended key. The same keys come out as
// key_decoder.h makes of an xterm's bytes. No system call: it builds and is
// tested everywhere.
#pragma once

#include <optional>
#include <string>

namespace huevox::platform {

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

}  // namespace huevox::platform
