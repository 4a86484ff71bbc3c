// --as and --paint for the commands that show or write the player sprites:
// the sprites as the run or the paint would leave them (paint/as_run.h),
// with what the step says of the words, the map and its refusals.
#pragma once

#include <optional>
#include <string>

#include "mapper/commands/command_support.h"
#include "mapper/commands/command_table.h"

namespace huevox::mapper {

// The whole step for a command with --as: the words, the map (--map, else
// play.dat here, else the map that `make` would write for the archive) and
// the recolouring of `archive.bytes`. Without --as it does nothing. Returns
// an exit status when the step cannot be done (said why).
// With --paint instead of --as, the same with the plan of that paint.
std::optional<int> leaveAsRun(const Options& options, Archive& archive);

// ", as this run would leave them: huevox2 WORDS" (or the paint's command,
// with its coverage: "huevox2-map paint red blue --coverage A"), or
// nothing: last in its line, the command typed as the shell takes it, which
// typed here writes the bytes the step worked out. Where they come through
// a map that is not play.dat here it says which (", as this run would leave
// them with other.dat for play.dat: ..."), and where there is none here
// make's comes first ("huevox2-map make && ...").
std::string leftAsNote(const Options& options);

}  // namespace huevox::mapper
