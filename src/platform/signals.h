// Signals: SIGINT plays the PC's Ctrl-Break, arriving as a break in the key
// input; SIGTERM, SIGHUP, SIGQUIT and crashes give the terminal back before
// the process ends as the signal says.
#pragma once

namespace huevox::platform {

void installSignalHandlers();

// A descriptor that is readable while a break is pending, for key waits.
int breakDescriptor();

// Takes one pending break; false when none is pending.
bool takeBreak();

}  // namespace huevox::platform
