// Records go out lump by lump in directory order and, within a lump, in file
// order of the pixel bytes; a byte that an earlier lump or post already
// listed is not listed again, so a shared lump costs one set of records.
#include "pixel_map_maker.h"

#include <limits>
#include <unordered_set>

#include "archive/probe.h"

namespace huevox::mapper {

std::optional<std::int64_t> findAnchorOffset(const std::vector<WadLump>& lumps) {
  for (const WadLump& lump : lumps) {
    if (lump.name.compare(0, 6, "PLAYA1") == 0) return lump.offset;
  }
  return std::nullopt;
}

std::int64_t anchorDelta(std::int64_t anchorOffset) {
  return anchorOffset - static_cast<std::int64_t>(kReferenceAnchor);
}

MadeMap makePixelMap(std::span<const unsigned char> file, const std::vector<PlayerSprite>& sprites,
                     const MapProgress& progress) {
  MadeMap made;
  const auto anchor = findAnchorOffset(readDirectory(file));
  if (!anchor) {
    made.error = "the archive has no PLAYA1 lump";
    return made;
  }
  MapSummary& summary = made.summary;
  summary.anchorOffset = *anchor;
  summary.delta = anchorDelta(*anchor);

  std::unordered_set<std::int64_t> listed;
  for (const PlayerSprite& sprite : sprites) {
    if (progress) progress(summary.sprites, sprites.size());
    ++summary.sprites;
    if (sprite.sharesData) {
      ++summary.sharedSprites;
      continue;
    }
    for (const SpritePost& post : sprite.posts) {
      for (int i = 0; i < post.length; ++i) {
        const std::int64_t offset = post.pixelOffset + i;
        if (!listed.insert(offset).second) continue;
        const unsigned char index = file[static_cast<std::size_t>(offset)];
        if (index == 255) {
          ++summary.leftOut;
          continue;
        }
        // huevox2 writes at position + delta, 1-based.
        const std::int64_t position = offset + 1 - summary.delta;
        if (position < 1 || position > std::numeric_limits<std::int32_t>::max()) {
          made.error = sprite.name + " has a pixel at offset " + std::to_string(offset) +
                       " whose place in a map (" + std::to_string(position) +
                       ", counted from where the reference archive has PLAYA1) cannot be stored";
          made.bytes.clear();
          return made;
        }
        const auto value = static_cast<std::uint32_t>(position);
        for (int b = 0; b < 4; ++b)
          made.bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
        made.bytes.push_back(static_cast<unsigned char>(index + 1));
        ++summary.records;
        if (index >= 112 && index <= 127) ++summary.suit;
        if (index >= 110 && index <= 130) ++summary.partialKept;
      }
    }
  }
  if (progress) progress(summary.sprites, sprites.size());
  return made;
}

}  // namespace huevox::mapper
