// Key input: the keys of the keyboard, or the bytes of a redirected input,
// for the key poll and the line entry, with the line-end rule of a
// redirected input in one place.
#pragma once

#include <string>

namespace huevox {

// One key. `kind` tells a break, the end of input, or a change of the
// terminal (which the line entry follows: see followTerminal).
struct EntryKey {
  enum Kind { Key, Break, EndOfInput, ScreenChanged } kind;
  std::string text;
  // Shift was held with the key, where the key's own code cannot tell it
  // (an arrow with Shift is the arrow).
  bool shifted = false;
};

// A key for a key poll: any byte of a redirected input as it stands (the
// line end after it is skipped by the next read), or a key of the keyboard
// (the empty text for a key that is dropped). A change of the terminal
// meanwhile is followed here.
EntryKey readPolledKey();

// A key for the line entry: a line end of a redirected input (CR, LF or
// CR LF) is Enter; a key of the keyboard as it stands.
EntryKey readEntryKey();

}  // namespace huevox
