// The recolouring pass: every pixel that the map names gets one byte, its
// base index or the new colour, as the run's plan says. The whole map is
// checked against the archive before the first byte is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "archive/probe.h"
#include "archive/sprites.h"
#include "recolour/pixel_map.h"
#include "recolour/recolour_plan.h"
#include "recolour/run_settings.h"

namespace huevox {

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor);

// A record that lands outside the player sprites.
struct MapMisfit {
  std::uint64_t record = 0;  // 1-based
  std::int64_t target = 0;   // 1-based position in the archive
};

struct WriteCheck {
  std::optional<MapMisfit> misfit;
};

// The check before the first write, over the map's records as `nextBlock`
// hands them out (an empty block ends them): finds the first record that
// lands outside `pixels`, if any; ends the run, as writing by `plan` would,
// for the first record that cannot be written.
WriteCheck checkBeforeWriting(const RecolourPlan& plan, std::int64_t delta,
                              const SpritePixelSet& pixels,
                              const std::function<PixelMapStream::Block()>& nextBlock);

}  // namespace huevox
