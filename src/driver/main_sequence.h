// The run, start to end: probe, settings, farewell, pass.
#pragma once

namespace huevox {

// Runs the main sequence; ends by throwing RunEnded (every end of a run
// unwinds to main).
[[noreturn]] void runMainSequence();

}  // namespace huevox
