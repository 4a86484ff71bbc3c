// Signals from outside: the interrupt plays the PC's Ctrl-Break, arriving
// as a break in the key input; the ends of the process from outside and
// crashes give the terminal back before the process ends as they say.
#pragma once

namespace huevox::platform {

void installSignalHandlers();

// The stop that a job-control shell's Ctrl-Z asks for, as a stop from
// outside: the terminal given back until the process is continued, then
// news of a change of the terminal. Nothing on a system without one.
void stopProcess();

}  // namespace huevox::platform
