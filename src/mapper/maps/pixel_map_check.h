// Checks a pixel map against an archive the way huevox2's pass does before
// it writes: every record that names a pixel must land on a player sprite
// pixel of this archive (the same SpritePixelSet test) and must convert.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"

namespace huevox::mapper {

struct BadRecord {
  std::uint64_t number = 0;  // 1-based, in file order
  std::int64_t target = 0;   // 1-based position in the archive
  std::string why;
};

struct MapCheck {
  bool anchorFound = false;
  std::int64_t delta = 0;
  std::size_t sprites = 0;
  std::uint64_t records = 0;    // records that name a pixel
  std::uint64_t ignored = 0;    // stored records with a position of 0 or less
  std::uint64_t differing = 0;  // pixels whose byte is not their base index now
  // The archive's player sprite pixels (each byte once) and how many of
  // them the map names; those that no record can name (index 255) and the
  // map leaves out are counted apart. Counted only for a map that fits.
  std::uint64_t pixels = 0;
  std::uint64_t covered = 0;
  std::uint64_t uncoverable = 0;
  // Pixels that a run leaves as they are, though a record could name them.
  std::uint64_t missed() const { return pixels - covered - uncoverable; }
  std::optional<BadRecord> bad;
  bool fits() const { return anchorFound && !bad; }
};

// How many whole records `map` holds and how many of them name a player
// sprite pixel of `file` by their position alone, whatever their colour
// bytes hold: a map of the archive, whole or damaged (cut short, grown, a
// colour byte lost), names them with most of its records, a file of another
// kind only by chance.
struct RecordsOnPixels {
  std::uint64_t whole = 0;
  std::uint64_t onPixels = 0;
};
RecordsOnPixels recordsOnPixels(std::span<const unsigned char> file,
                                const std::vector<PlayerSprite>& sprites,
                                std::span<const unsigned char> map);

MapCheck checkPixelMap(std::span<const unsigned char> file,
                       const std::vector<PlayerSprite>& sprites,
                       std::span<const unsigned char> map);

}  // namespace huevox::mapper
