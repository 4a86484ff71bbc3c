// Our stand-in for the PC's keyboard services and the reading of a
// redirected standard input: the next key or byte, waiting without using the
// processor, and breaks (the Ctrl-Break of the PC) arriving meanwhile.
#pragma once

#include <string>

namespace huevox::platform {

struct KeyEvent {
  enum Kind {
    Key,              // `text` holds the key (empty: a key that is dropped)
    Break,            // a break arrived from outside while waiting
    TerminalChanged,  // resized or continued: see takeTerminalChange
    EndOfInput        // nothing more will come
  } kind;
  std::string text;
};

// The next key from the terminal: one character, or the byte 0 and a PC scan
// code for an extended key. A sequence that has begun is waited for briefly,
// so a lone Escape is Escape.
KeyEvent readTerminalKey();

// The next byte of the redirected standard input, as a one-character key.
KeyEvent readStandardInput();

// Drops what was typed at the terminal and not read yet.
void discardTypedKeys();

// Waits for one key press at the terminal (true); a break is no key press.
// False when the terminal changed meanwhile (see takeTerminalChange).
bool waitForKeyPress();

}  // namespace huevox::platform
