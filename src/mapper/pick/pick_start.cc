#include "mapper/pick/pick_start.h"

#include <array>
#include <string>
#include <vector>

#include "mapper/pick/pick_colour.h"
#include "recolour/coverage.h"

namespace huevox::mapper {
namespace {

// By turn and base index: the byte that the archive's pixels of that base
// and turn hold now (-1 where none does). Nothing where two pixels of one
// base and turn differ, which no paint leaves.
using NowBytes = std::array<std::array<int, 256>, 2>;

std::optional<NowBytes> bytesNow(const MarineFrames& marine) {
  NowBytes now;
  for (auto& turn : now) turn.fill(-1);
  for (const PaintableFrame& frame : marine.frames()) {
    for (std::size_t at = 0; at < frame.original.size(); ++at) {
      if (frame.original[at] < 0 || frame.turn[at] < 0) continue;
      int& held = now[static_cast<std::size_t>(frame.turn[at])][frame.base[at]];
      if (held >= 0 && held != frame.original[at]) return std::nullopt;
      held = frame.original[at];
    }
  }
  return now;
}

bool tableFits(const PaintTable& table, const std::array<int, 256>& now) {
  for (std::size_t base = 0; base < 256; ++base) {
    if (now[base] >= 0 && now[base] != table[base]) return false;
  }
  return true;
}

// The colours that a paint of the archive may have had: the named ones,
// then each colour that a suit's shade holds now, as #RRGGBB.
std::vector<PaintColour> candidates(const NowBytes& now, const Palette& palette) {
  std::vector<PaintColour> found;
  for (const NamedColour& named : namedColours()) {
    std::string unused;
    found.push_back(*readPaintColour(named.name, palette, unused));
  }
  const CoverageRule& suit = *findCoverage(Coverage::Suit);
  for (const auto& turn : now) {
    for (int base = suit.low; base <= suit.high; ++base) {
      const int byte = turn[static_cast<std::size_t>(base)];
      if (byte < 0) continue;
      const Rgb& rgb = palette[static_cast<std::size_t>(byte)];
      found.push_back({hexText(rgb), rgb, std::nullopt});
    }
  }
  return found;
}

}  // namespace

bool inOriginalColours(const MarineFrames& marine) {
  for (const PaintableFrame& frame : marine.frames()) {
    for (std::size_t at = 0; at < frame.original.size(); ++at) {
      if (frame.original[at] >= 0 && frame.turn[at] >= 0 && frame.original[at] != frame.base[at]) {
        return false;
      }
    }
  }
  return true;
}

std::optional<PaintChoice> paintOfArchive(const MarineFrames& marine, const Palette& palette,
                                          std::optional<Coverage> coverage) {
  const std::optional<NowBytes> now = bytesNow(marine);
  if (!now || inOriginalColours(marine)) return std::nullopt;
  const std::vector<PaintColour> colours = candidates(*now, palette);
  for (const CoverageRule& rule : kCoverages) {
    if (coverage && *coverage != rule.value) continue;
    std::optional<PaintColour> turns[2];
    for (const PaintColour& colour : colours) {
      const PaintTable table = paintTable(colour, rule.value, palette);
      for (std::size_t turn = 0; turn < 2; ++turn) {
        if (!turns[turn] && tableFits(table, (*now)[turn])) turns[turn] = colour;
      }
      if (turns[0] && turns[1]) break;
    }
    if (!turns[0] || !turns[1]) continue;
    PaintChoice choice;
    choice.coverage = rule.value;
    choice.first = *turns[1];
    // One colour for both turns is a paint of one colour.
    if (turns[0]->label != turns[1]->label &&
        !tableFits(paintTable(*turns[1], rule.value, palette), (*now)[0])) {
      choice.second = *turns[0];
    }
    return choice;
  }
  return std::nullopt;
}

PaintChoice originalColoursChoice(const Palette& palette, Coverage coverage) {
  const CoverageRule& suit = *findCoverage(Coverage::Suit);
  std::string unused;
  PaintChoice choice;
  choice.first = *readPaintColour(std::to_string(suit.low), palette, unused);
  choice.coverage = coverage;
  return choice;
}

}  // namespace huevox::mapper
