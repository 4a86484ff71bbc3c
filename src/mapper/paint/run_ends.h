// huevox2's own code inside huevox2-map: the reading of its command line and
// the pass end a run by throwing RunEnded (services/run_end.h), printing on
// the way to a console that huevox2-map never starts, so that goes nowhere.
// This is the one place where huevox2-map catches such an end; the caller
// turns it into its own words.
#pragma once

#include <functional>
#include <optional>

#include "services/run_end.h"

namespace huevox::mapper {

// Runs `body`; the end it came to when it ended the run, with every
// numbered file it left open closed. Nothing when it returned.
std::optional<RunEnded> endOfRun(const std::function<void()>& body);

}  // namespace huevox::mapper
