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

// Sets virtual-terminal processing on `console` (whose mode is `mode`) and
// sends it a reset of its colours; true when the console took the mode and
// the sequence moved no cursor, so that it parses sequences. Otherwise the
// mode is as it was and any cells the sequence left are blanked again.
bool showsSequences(HANDLE console, DWORD mode);

// Writes UTF-8 text to a console as its characters (WriteConsoleW); false
// when the console refused it.
bool writeConsole(HANDLE console, std::string_view utf8);

}  // namespace huevox::platform::windows
