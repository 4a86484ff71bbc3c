// Key input over the console device's keyboard and standard input.
//
// The line-end rule of a redirected input: a line ends with CR, LF or the
// pair CR LF. A key poll takes one byte and leaves the rest of its line: the
// next read skips one line end after it (a poll that took the CR skips the
// LF after it). A line entry ends at the line end, which it takes whole.
#include "services/key_input.h"

#include "services/console_internal.h"
#include "services/screen.h"

namespace huevox {
namespace {

ConsoleState& console() {
  return console_internal::state();
}

EntryKey readRedirectedByte() {
  return console_internal::device().readInputByte();
}

// The next byte of a redirected input, after the line end that is due to be
// skipped. Skipping is decided only on bytes that are read anyway.
EntryKey nextRedirectedByte() {
  ConsoleState& c = console();
  for (;;) {
    EntryKey key = readRedirectedByte();
    if (key.kind != EntryKey::Key) return key;
    if (c.skip == LineEndSkip::LineEnd && key.text == "\r") {
      c.skip = LineEndSkip::LineFeed;
      continue;
    }
    if (c.skip != LineEndSkip::Nothing && key.text == "\n") {
      c.skip = LineEndSkip::Nothing;
      continue;
    }
    c.skip = LineEndSkip::Nothing;
    return key;
  }
}

EntryKey readKeyboard() {
  if (!console().screenPresent && !console().teletype) return {EntryKey::EndOfInput, {}};
  return console_internal::device().readKey();
}

}  // namespace

EntryKey readPolledKey() {
  flushScreen();
  ConsoleState& c = console();
  EntryKey key = c.inputRedirected ? nextRedirectedByte() : readKeyboard();
  while (key.kind == EntryKey::ScreenChanged) {
    followTerminal();
    key = c.inputRedirected ? nextRedirectedByte() : readKeyboard();
  }
  if (key.kind != EntryKey::Key || !c.inputRedirected) return key;
  if (key.text == "\r") {
    c.skip = LineEndSkip::LineFeed;  // CR LF is one line end
  } else if (key.text != "\n") {
    c.skip = LineEndSkip::LineEnd;
  }
  return key;
}

EntryKey readEntryKey() {
  flushScreen();
  ConsoleState& c = console();
  if (!c.inputRedirected) return readKeyboard();
  EntryKey key = nextRedirectedByte();
  if (key.kind != EntryKey::Key) return key;
  if (key.text == "\r") {
    c.skip = LineEndSkip::LineFeed;
  } else if (key.text == "\n") {
    return {EntryKey::Key, std::string(1, '\r')};  // a line may end with a line feed alone
  }
  return key;
}

}  // namespace huevox
