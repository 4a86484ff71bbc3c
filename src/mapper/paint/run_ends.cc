/*
 * Runs a body and turns a thrown RunEnded into a return value, calling closeAllFiles first; other
 * exceptions pass through.
 */
#include "mapper/paint/run_ends.h"

#include "services/numbered_files.h"

namespace huevox::mapper {

std::optional<RunEnded> endOfRun(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunEnded& end) {
    closeAllFiles();
    return end;
  }
  return std::nullopt;
}

}  // namespace huevox::mapper
