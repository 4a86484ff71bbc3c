// The recolouring pass: every pixel that the map names gets one byte, its
// base index or the new colour, as the run's plan says. The whole map is
// checked against the archive before the first byte is written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "archive/probe.h"
#include "archive/sprites.h"
#include "recolour/pixel_map.h"
#include "recolour/recolour_plan.h"
#include "recolour/run_settings.h"

namespace huevox {

void applyPixelMap(const RunSettings& settings, const SpriteAnchor& anchor);

// The same pass for a plan made otherwise than from a run's settings
// (huevox2-map's shade-keeping colours), with all its safety and output.
void applyPlan(const RecolourPlan& plan, const SpriteAnchor& anchor);

// A record that lands outside the player sprites.
struct MapMisfit {
  std::uint64_t record = 0;  // 1-based
  std::int64_t target = 0;   // 1-based position in the archive
};

// The file's bytes over the pixel set's span (from its first() on) as a
// walk of the map leaves them: each byte the one that the last record to
// target it gives it, the file's own where no record does.
using StoredBytes = std::vector<unsigned char>;

struct WriteCheck {
  std::optional<MapMisfit> misfit;
  std::uint64_t records = 0;  // handed out, up to the misfit's block
  StoredBytes stored;         // complete only when the whole map passed
};

// The walk of the map before the first write, over its records as
// `nextBlock` hands them out (an empty block ends them): starting from
// `original`, the file's bytes over the pixel set's span, notes the byte
// that `plan` gives each record that names a pixel; finds the first record
// that lands outside `pixels`, if any; ends the run, as writing would, for
// the first record that cannot be written.
WriteCheck checkBeforeWriting(const RecolourPlan& plan, std::int64_t delta,
                              const SpritePixelSet& pixels, StoredBytes original,
                              const std::function<PixelMapStream::Block()>& nextBlock);

// Puts the bytes of a walk that passed into `bytes`, the file's bytes from
// the pixel set's first() on (as many as there are), in 64-byte chunks: a
// chunk whose bytes `stored` leaves as they are is not written at all.
void applyStored(const StoredBytes& stored, std::span<unsigned char> bytes);

}  // namespace huevox
