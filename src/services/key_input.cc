// Key input over the console device's keyboard and standard input.
//
// The line-end rule of a redirected input: a line ends with CR, LF or the
// pair CR LF. A key poll takes one byte, and the line end after it belongs
// to it: one line end (after a CR, an LF) is taken with the key where it
// can be read without waiting (always from a file; from a pipe when it is
// there already), else skipped by the next read. A line entry ends at the
// line end, which it takes whole the same way. So a run leaves its input
// at the start of the line after its last answer, for the next reader.
#include "services/key_input.h"

#include <optional>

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
  if (c.breakPending) {
    c.breakPending = false;
    return {EntryKey::Break, {}};
  }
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

// Takes the line end that is due to be skipped where it is there to be
// read without waiting; any other byte is left where it stands.
void takeWaitingLineEnd() {
  ConsoleState& c = console();
  while (c.skip != LineEndSkip::Nothing) {
    const std::optional<char> next = console_internal::device().peekInputByte();
    if (!next || (*next != '\n' && (*next != '\r' || c.skip != LineEndSkip::LineEnd))) return;
    if (console_internal::device().readInputByte().kind == EntryKey::Break) {
      c.breakPending = true;  // it came first: the line end is read after it
      return;
    }
    c.skip = *next == '\r' ? LineEndSkip::LineFeed : LineEndSkip::Nothing;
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
  takeWaitingLineEnd();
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
    takeWaitingLineEnd();
  } else if (key.text == "\n") {
    return {EntryKey::Key, std::string(1, '\r')};  // a line may end with a line feed alone
  }
  return key;
}

}  // namespace huevox
