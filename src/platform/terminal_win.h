// Shared by the Windows console files of this layer only (never included
// above it): the console's input handle and what the control handler and
// the key waits share.
#pragma once

#include <windows.h>

namespace huevox::platform::windows {

// The console's input (CONIN$); INVALID_HANDLE_VALUE while none is open.
HANDLE consoleInput();

// Signalled while a break (Ctrl-C or Ctrl-Break) is pending, for the key
// waits; null before installSignalHandlers.
HANDLE breakEvent();
// Takes one pending break; false when none is pending.
bool takeBreak();

}  // namespace huevox::platform::windows
