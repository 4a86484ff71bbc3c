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

// Gives the terminal back for a stop (the shell has it meanwhile). Safe in a
// signal handler.
void releaseTerminalForStop();
// Continued: raw key input again, unless the terminal was given back for
// good. Safe in a signal handler.
void resumeRawInput();

// Readable when a signal handler has news for the key waits (a break, a
// resize, a continue); waits drain it and then look at the news below.
int wakeDescriptor();
void drainWakes();
// Takes one pending break; false when none is pending.
bool takeBreak();
// Whether the terminal was resized or continued since the news was last
// taken; the peek leaves it, the take clears it.
bool terminalChangePending();
bool takeTerminalChangeNews();

}  // namespace huevox::platform::posix
