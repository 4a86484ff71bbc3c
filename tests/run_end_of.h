// How a piece of a run ended, for the unit tests and the fuzz targets alike:
// every end of a run (orderly, fatal report, break) is a RunEnded thrown
// towards main, which these catch instead.
#pragma once

#include <optional>
#include <utility>

#include "services/numbered_files.h"
#include "services/run_end.h"

namespace huevox::testing {

// Runs `body`; the end of the run it raised, if any. Files it left open are
// closed, as the end of a run would.
template <typename Body>
std::optional<RunEnded> endOf(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const RunEnded& end) {
    closeAllFiles();
    return end;
  }
  return std::nullopt;
}

// The code of the fatal report that `body` ends the run with; 0 when it
// returns, FFFFh when it ends the run another way.
template <typename Body>
ErrorCode fatalCodeOf(Body&& body) {
  const std::optional<RunEnded> end = endOf(std::forward<Body>(body));
  if (!end) return 0;
  if (end->status != ExitStatus::Fatal) return 0xFFFF;
  return end->code;
}

}  // namespace huevox::testing
