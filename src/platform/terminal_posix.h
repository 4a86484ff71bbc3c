// Shared by the POSIX files of this layer only (never included above it):
// the terminal's descriptor and state, and what the signal handlers and the
// key wait share.
#pragma once

#include <cstddef>
#include <string>

namespace huevox::platform::posix {

// Everything of the terminal that no signal handler reads. What a handler
// reads stays in plain statics of its own (see terminal_posix.cc).
struct TerminalState {
  std::string drawQueue;  // drawn, not yet sent
  // Bytes of a redirected standard input read ahead of their use.
  unsigned char inputBuffer[4096];
  std::size_t inputStart = 0;
  std::size_t inputEnd = 0;
  bool inputEnded = false;
  // Terminal bytes taken but not yet decoded into a key.
  std::string keyBytes;
};
TerminalState& terminalState();

// The terminal's descriptor; -1 while none is open.
int terminalDescriptor();

// After a stop: raw key input and the screen set-up again. Safe in a signal
// handler.
void reapplyTerminal();

// Readable while a break is pending, for the key waits.
int breakDescriptor();
// Takes one pending break; false when none is pending.
bool takeBreak();

}  // namespace huevox::platform::posix
