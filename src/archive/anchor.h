// The anchor of a pixel map: the lump "PLAYA1", whose data position in an
// archive against that in the reference archive gives the shift that lands
// the map's records on this archive's sprite pixels. The probe, the pass's
// second look at the archive it has locked and huevox2-map all find it by
// this one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "archive/sprites.h"

namespace huevox {

// The data position of "PLAYA1" in the archive that pixel maps are
// recorded against.
inline constexpr double kReferenceAnchor = 5699524.0;

// Whether a directory entry's name (its bytes as they stand, or with the
// padding removed) names the anchor: it begins with "PLAYA1".
constexpr bool namesAnchor(std::string_view name) {
  return name.substr(0, 6) == "PLAYA1";
}

// The data offset of the first entry of `lumps` that names the anchor, if
// any.
std::optional<std::int64_t> findAnchorOffset(const std::vector<WadLump>& lumps);

// The shift for an archive whose anchor's data lies at `anchorOffset`.
constexpr std::int64_t anchorDelta(std::int64_t anchorOffset) {
  return anchorOffset - static_cast<std::int64_t>(kReferenceAnchor);
}

}  // namespace huevox
