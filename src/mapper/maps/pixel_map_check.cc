// The records are read as huevox2 reads them: whole 5-byte records, then,
// for a map whose length is no multiple of 5, one record made of the bytes
// left over with the missing ones zero.
#include "mapper/maps/pixel_map_check.h"

#include <cstdint>
#include <limits>

#include "mapper/maps/pixel_map_maker.h"
#include "recolour/pixel_map.h"

namespace huevox::mapper {
namespace {

// Counts each pixel of the sprites once: those that a record names
// (`named`, from the set's first() on) and, of the others, those that hold
// index 255, which no record can store.
void countPixels(std::span<const unsigned char> file, const std::vector<PlayerSprite>& sprites,
                 const SpritePixelSet& pixels, const std::vector<bool>& named, MapCheck& check) {
  std::vector<bool> counted(named.size(), false);
  for (const PlayerSprite& sprite : sprites) {
    for (const SpritePost& post : sprite.posts) {
      for (int i = 0; i < post.length; ++i) {
        const std::int64_t offset = post.pixelOffset + i;
        const auto place = static_cast<std::size_t>(offset - pixels.first());
        if (counted[place]) continue;
        counted[place] = true;
        ++check.pixels;
        if (named[place]) {
          ++check.covered;
        } else if (file[static_cast<std::size_t>(offset)] == 255) {
          ++check.uncoverable;
        }
      }
    }
  }
}

}  // namespace

RecordsOnPixels recordsOnPixels(std::span<const unsigned char> file,
                                const std::vector<PlayerSprite>& sprites,
                                std::span<const unsigned char> map) {
  RecordsOnPixels counts;
  counts.whole = map.size() / kRecordSize;
  const auto anchor = findAnchorOffset(readDirectory(file));
  if (!anchor) return counts;
  const std::int64_t delta = anchorDelta(*anchor);
  const SpritePixelSet pixels(sprites);
  for (std::size_t k = 0; k < counts.whole; ++k) {
    const PixelMapRecord record = decodeRecord(map.data() + k * kRecordSize);
    const std::int64_t target = record.position + delta;
    if (record.position > 0 && target >= 1 && pixels.contains(target - 1)) ++counts.onPixels;
  }
  return counts;
}

MapCheck checkPixelMap(std::span<const unsigned char> file,
                       const std::vector<PlayerSprite>& sprites,
                       std::span<const unsigned char> map) {
  MapCheck check;
  check.sprites = sprites.size();
  const auto anchor = findAnchorOffset(readDirectory(file));
  if (!anchor) return check;
  check.anchorFound = true;
  check.delta = anchorDelta(*anchor);
  const SpritePixelSet pixels(sprites);
  // The pixel bytes that a record targets, from the set's first() on:
  // every one of them lies in the set's span.
  std::vector<bool> named(static_cast<std::size_t>(pixels.bits().span), false);

  const std::size_t whole = map.size() / kRecordSize;
  const std::size_t rest = map.size() % kRecordSize;
  const std::size_t count = whole + (rest != 0 ? 1 : 0);
  for (std::size_t k = 0; k < count; ++k) {
    unsigned char bytes[kRecordSize] = {};
    const std::size_t available = k < whole ? kRecordSize : rest;
    for (std::size_t i = 0; i < available; ++i) bytes[i] = map[k * kRecordSize + i];
    const PixelMapRecord record = decodeRecord(bytes);
    if (record.position <= 0) {
      if (k < whole) ++check.ignored;
      continue;
    }
    ++check.records;
    const std::int64_t target = record.position + check.delta;
    const auto fail = [&](const char* why) { check.bad = BadRecord{k + 1, target, why}; };
    if (target > std::numeric_limits<std::int32_t>::max()) {
      fail("which lies beyond the reach of a record");
    } else if (record.storedColor == 0) {
      fail("but holds the colour byte 0, which stands for no original colour");
    } else if (target < 1) {
      fail("which lies before the start of the archive");
    } else if (!pixels.contains(target - 1)) {
      fail("which is not a player sprite pixel");
    } else if (file[static_cast<std::size_t>(target - 1)] != record.storedColor - 1) {
      ++check.differing;
    }
    if (check.bad) return check;
    named[static_cast<std::size_t>(target - 1 - pixels.first())] = true;
  }

  countPixels(file, sprites, pixels, named, check);
  return check;
}

}  // namespace huevox::mapper
