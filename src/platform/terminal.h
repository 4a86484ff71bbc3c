// Our stand-in for the PC's video and keyboard services on a Linux terminal:
// the controlling terminal in raw mode, output to it, its size, and the key
// bytes that arrive from it or from a redirected standard input.
#pragma once

#include <string>
#include <string_view>

namespace huevox::platform {

// Opens the controlling terminal (whether or not the standard handles are
// redirected), saves its modes and switches it to raw input. False when the
// process has none; screen output then goes nowhere.
bool openTerminal();
bool terminalOpen();

// Rows and columns of the terminal; 25 by 80 where they cannot be read.
void terminalSize(int* rows, int* columns);

// Sends bytes to the terminal as they are.
void writeTerminal(std::string_view bytes);

// Everything that must be sent to give the terminal back (cursor, shape,
// wrap, scrolling region) is registered here, so that a signal can send it.
void setTerminalRestoreSequence(std::string_view bytes);

// Gives the terminal back as it was found: the saved modes and the
// registered restore sequence. Safe to call from a signal handler, and more
// than once; only what was changed is restored.
void restoreTerminal();

// After the process was stopped and continued: raw input and the screen
// set-up again (the registered set-up sequence). Safe in a signal handler.
void setTerminalSetupSequence(std::string_view bytes);
void reapplyTerminal();

// Whether the descriptor is a terminal (a standard handle that is not one
// counts as redirected).
bool isTerminal(int fd);

// Writes all of `bytes` to a descriptor; false on a failure.
bool writeAll(int fd, std::string_view bytes);

// Where keys come from: the terminal's raw bytes, or a redirected input.
enum class KeySource { Terminal, StandardInput };

struct RawInput {
  enum Kind { Byte, Break, EndOfInput, Nothing } kind;
  unsigned char byte = 0;
};

// The next input byte, waiting without using the processor. Break when a
// SIGINT arrived (it plays the part of Ctrl-Break). With `timeoutMs` >= 0 the
// wait is bounded and gives Nothing when it runs out.
RawInput readInput(KeySource source, int timeoutMs = -1);

// Drops bytes already typed at the terminal.
void flushTerminalInput();

}  // namespace huevox::platform
