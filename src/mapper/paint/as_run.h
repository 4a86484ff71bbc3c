// The player sprites as a run of huevox2 would leave them, worked out in
// memory: the run's words read by huevox2's own command-line code, the map
// checked by the pass's own check, and each pixel given the byte of its
// turn in the run's recolouring plan. Nothing is written.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sprites.h"
#include "recolour/recolour_plan.h"
#include "recolour/run_settings.h"

namespace huevox::mapper {

// `words` as huevox2 reads what follows its name. A choice that huevox2
// would refuse sets `refusal` (with huevox2's own words for it) instead.
std::optional<RunSettings> readRunWords(std::string_view words, std::string& refusal);

// Recolours `archive` (the file in memory at its own offsets, at least its
// directory and player sprites, which are `sprites`) as the pass with
// `plan` over `map` would. On a map that the pass would refuse, or a colour
// it would stop at, sets `refusal` and leaves `archive` as it was.
bool recolourAsRun(const RecolourPlan& plan, std::span<const unsigned char> map,
                   const std::vector<PlayerSprite>& sprites, std::span<unsigned char> archive,
                   std::string& refusal);

}  // namespace huevox::mapper
