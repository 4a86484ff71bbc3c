// Signals from outside: the interrupt plays the PC's Ctrl-Break, arriving
// as a break in the key input; the ends of the process from outside and
// crashes give the terminal back before the process ends as they say.
#pragma once

namespace huevox::platform {

void installSignalHandlers();

}  // namespace huevox::platform
