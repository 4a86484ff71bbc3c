// Makes a pixel map for an archive: one record per pixel byte of every
// player sprite, recorded against the reference anchor, so that huevox2's
// shift by this archive's "PLAYA1" lands each record on its pixel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/anchor.h"
#include "archive/sprites.h"
#include "recolour/coverage.h"

namespace huevox::mapper {

struct MapSummary {
  std::int64_t anchorOffset = 0;
  std::int64_t delta = 0;
  std::size_t sprites = 0;        // player sprite entries read as pictures
  std::size_t sharedSprites = 0;  // of them, entries whose data an earlier one holds
  std::uint64_t records = 0;
  // By row of kCoverages: the records whose base index lies in its range
  // (counted for the rows that the summary names).
  std::array<std::uint64_t, kCoverages.size()> inRange{};
  std::uint64_t outsideRanges = 0;  // records in none of those ranges
  std::uint64_t leftOut = 0;        // pixels of index 255, which no record can hold
};

// The records of `summary` whose base index lies in the range of `coverage`.
std::uint64_t recordsInRange(const MapSummary& summary, Coverage coverage);

// The summary's lines on the coverages' ranges, innermost first, then the
// records outside them: "  suit 112-127 (Suit recolours them): 4".
std::vector<std::string> rangeSummaryLines(const MapSummary& summary);

struct MadeMap {
  std::vector<unsigned char> bytes;  // the records, 5 bytes each
  MapSummary summary;
  std::string error;  // set when no map can be made; `bytes` is then empty
};

// The map for `file`, whose player sprites are `sprites` (as
// findPlayerSprites gives them). `progress`, if given, hears of each sprite
// done.
using MapProgress = std::function<void(std::size_t done, std::size_t total)>;
MadeMap makePixelMap(std::span<const unsigned char> file, const std::vector<PlayerSprite>& sprites,
                     const MapProgress& progress = {});

}  // namespace huevox::mapper
