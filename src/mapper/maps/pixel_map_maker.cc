// Records go out lump by lump in directory order and, within a lump, in file
// order of the pixel bytes; a byte that an earlier lump or post already
// listed is not listed again, so a shared lump costs one set of records.
#include "mapper/maps/pixel_map_maker.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "archive/anchor.h"

namespace huevox::mapper {
namespace {

// Counts a record of base `index` in each coverage's range that holds it,
// or as outside them all.
void countInRanges(MapSummary& summary, unsigned char index) {
  // Ranges may overlap, so one record can count in several rows: 112 lies in both 112-127 and
  // 110-130, while 5 lies in neither and counts once as outside.
  bool ranged = false;
  for (std::size_t row = 0; row < kCoverages.size(); ++row) {
    if (kCoverages[row].rangeWord.empty() || !inCoverageRange(kCoverages[row], index)) continue;
    ++summary.inRange[row];
    ranged = true;
  }
  if (!ranged) ++summary.outsideRanges;
}

}  // namespace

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

  // The pixel bytes listed so far, from the set's first() on.
  const SpritePixelSet pixels(sprites);
  // One flag per byte of the set's span. The posts walked below are those of the sprites the set
  // was built from, which keeps offset - first() inside it.
  std::vector<bool> listed(static_cast<std::size_t>(pixels.bits().span), false);
  for (const PlayerSprite& sprite : sprites) {
    // Reports the sprites finished so far, starting at 0; the call after the loop gives the full
    // count.
    if (progress) progress(summary.sprites, sprites.size());
    ++summary.sprites;
    if (sprite.sharesData) {
      ++summary.sharedSprites;
      continue;
    }
    for (const SpritePost& post : sprite.posts) {
      for (int i = 0; i < post.length; ++i) {
        const std::int64_t offset = post.pixelOffset + i;
        const auto place = static_cast<std::size_t>(offset - pixels.first());
        if (listed[place]) continue;
        // Marked before the test for 255, so a byte that two posts share adds to `leftOut` only
        // once.
        listed[place] = true;
        const unsigned char index = file[static_cast<std::size_t>(offset)];
        // Colours are stored as index + 1, and 255 + 1 would wrap to 0 in one byte, which
        // checkPixelMap rejects.
        if (index == 255) {
          ++summary.leftOut;
          continue;
        }
        // huevox2 writes at position + delta, 1-based.
        const std::int64_t position = offset + 1 - summary.delta;
        // A PLAYA1 100 bytes past its reference place gives a delta of 100; a pixel at offset 19
        // would then need position 19 + 1 - 100 = -80. checkPixelMap skips positions of 0 or less,
        // so such a record would name nothing.
        if (position < 1 || position > std::numeric_limits<std::int32_t>::max()) {
          made.error = sprite.name + " has a pixel at offset " + std::to_string(offset) +
                       " whose place in a map (" + std::to_string(position) +
                       ", counted from where the reference archive has PLAYA1) cannot be stored";
          // A caller must not find half a map; the summary keeps what was counted up to here.
          made.bytes.clear();
          return made;
        }
        // Low byte first: position 5699544 goes out as D8 F7 56 00 in hex.
        const auto value = static_cast<std::uint32_t>(position);
        for (int b = 0; b < 4; ++b)
          made.bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
        made.bytes.push_back(static_cast<unsigned char>(index + 1));
        ++summary.records;
        countInRanges(summary, index);
      }
    }
  }
  if (progress) progress(summary.sprites, sprites.size());
  return made;
}

std::uint64_t recordsInRange(const MapSummary& summary, Coverage coverage) {
  const CoverageRule* rule = findCoverage(coverage);
  // `inRange` shares its row numbers with kCoverages, so the rule must point into that table for
  // the subtraction to give a row.
  return rule == nullptr ? 0 : summary.inRange[static_cast<std::size_t>(rule - kCoverages.data())];
}

std::vector<std::string> rangeSummaryLines(const MapSummary& summary) {
  auto range = [](const CoverageRule& rule) {
    return std::to_string(rule.low) + "-" + std::to_string(rule.high);
  };
  std::vector<const CoverageRule*> named;
  for (const CoverageRule& rule : kCoverages) {
    if (!rule.rangeWord.empty()) named.push_back(&rule);
  }
  // Narrower ranges come first, 112-127 before 110-130; ranges of equal width keep their table
  // order.
  std::stable_sort(named.begin(), named.end(), [](const CoverageRule* a, const CoverageRule* b) {
    return a->high - a->low < b->high - b->low;
  });
  std::vector<std::string> lines;
  std::string outermost;
  for (const CoverageRule* rule : named) {
    lines.push_back("  " + std::string(rule->rangeWord) + " " + range(*rule) + " (" +
                    std::string(rule->name) +
                    (rule->recolourInside ? " recolours them): " : " keeps them): ") +
                    std::to_string(recordsInRange(summary, rule->value)));
    // As 112-127 lies within 110-130, only 110-130 is named in the last line.
    const bool inside = std::any_of(named.begin(), named.end(), [&](const CoverageRule* other) {
      return other != rule && other->low <= rule->low && other->high >= rule->high;
    });
    if (!inside) outermost += (outermost.empty() ? "" : ", ") + range(*rule);
  }
  lines.push_back("  other (outside " + outermost + "): " + std::to_string(summary.outsideRanges));
  return lines;
}

}  // namespace huevox::mapper
