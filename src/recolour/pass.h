// The recolouring pass: every pixel that the map names gets one byte, its
// base index or the new colour, by the coverage the user chose. The whole
// map is checked against the archive before the first byte is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "archive/probe.h"
#include "archive/sprites.h"
#include "recolour/pixel_map.h"
#include "recolour/run_settings.h"

namespace huevox {

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor);

// Whether base index `base` gets the new colour (true) or its own (false).
bool takesNewColor(const RunSettings& settings, int base);

// The camouflage alternation: every record that names a pixel takes one
// turn, in file order, whether its pixel gets the new colour or not. The
// first turn is the secondary colour's, the next the primary's, and so on.
struct CamouflageTurns {
  bool primaryNext = false;
  // Whether this turn is the primary colour's; moves on to the next turn.
  bool take() {
    const bool primary = primaryNext;
    primaryNext = !primary;
    return primary;
  }
};

// A record that lands outside the player sprites.
struct MapMisfit {
  std::uint64_t record = 0;  // 1-based
  std::int64_t target = 0;   // 1-based position in the archive
};

struct WriteCheck {
  std::optional<MapMisfit> misfit;
  // The camouflage colours as bytes, where a turn of theirs came; a colour
  // whose turn never comes is never converted, so it cannot fail.
  unsigned char primaryByte = 0, secondaryByte = 0;
};

// The check before the first write, over the map's records as `nextBlock`
// hands them out (an empty block ends them): finds the first record that
// lands outside `pixels`, if any; ends the run, as writing would, for the
// first record that cannot be written.
WriteCheck checkBeforeWriting(const RunSettings& settings, std::int64_t delta,
                              const SpritePixelSet& pixels,
                              const std::function<PixelMapStream::Block()>& nextBlock);

}  // namespace huevox
