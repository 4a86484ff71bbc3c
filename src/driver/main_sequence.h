// The run, start to end: probe, settings, farewell, pass.
#pragma once

namespace huevox {

// Runs the main sequence. A run that patched the archive returns after
// "Done!"; every other end unwinds to main by throwing RunEnded.
void runMainSequence();

}  // namespace huevox
