// Shared by the Windows console files of this layer only (never included
// above it): the console's input handle and what the control handler and
// the key waits share, and text written to it.
#pragma once

#include <windows.h>

#include <string_view>

namespace huevox::platform::windows {

// The console's input (CONIN$); INVALID_HANDLE_VALUE while none is open.
HANDLE consoleInput();

// Signalled while a break (Ctrl-C or Ctrl-Break) is pending, for the key
// waits; null before installSignalHandlers.
HANDLE breakEvent();
// Takes one pending break; false when none is pending.
bool takeBreak();

// Writes UTF-8 text to a console as its characters (WriteConsoleW); false
// when the console refused it.
bool writeConsole(HANDLE console, std::string_view utf8);

// Whether the program has waited for a key at its end already (the closing
// step's "Hit any key to return to system"): a window of its own then needs
// no second wait before it closes.
bool waitedForClosingKey();

}  // namespace huevox::platform::windows
