// Running another program to measure it, for the benchmark: how it ended,
// its peak memory and the processor time it used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huevox::platform {

struct MeasuredRun {
  std::string failure;             // the system's words when it could not be run or waited for
  bool exited = false;             // it ended by exiting, not by a signal
  int exitStatus = 0;              // when `exited` (127 when the program could not be started)
  int signal = 0;                  // the signal that ended it, when not `exited`
  std::int64_t peakMemoryKiB = 0;  // the most memory it held at once
  double processorSeconds = 0;     // user and system time
};

// Runs the program `command[0]` (a path, never looked up) with the
// arguments after it, standard input and output on the null device and
// standard error as ours, and waits for it. A child's peak memory counts
// what it inherited before the program started, so the caller should be
// small.
MeasuredRun runMeasured(const std::vector<std::string>& command);

}  // namespace huevox::platform
