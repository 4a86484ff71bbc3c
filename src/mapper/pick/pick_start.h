// Where the picker starts when no colour is given: from the colours that
// the archive has now, as the records of its map tell them. An archive that
// a paint left is read back as that paint (its colours found among the
// named ones and the palette's own), an archive in its original colours as
// the paint that keeps the suit as it is.
#pragma once

#include <optional>

#include "mapper/paint/paint.h"
#include "mapper/pick/marine_frames.h"

namespace huevox::mapper {

// The paint whose plan gives every pixel that the map names the byte it has
// now in `marine`, under `coverage` or, when none is given, the first
// coverage in the table's order that fits; nothing where no paint of the
// named colours and the palette's own does (the archive recoloured
// otherwise, or in its original colours).
std::optional<PaintChoice> paintOfArchive(const MarineFrames& marine, const Palette& palette,
                                          std::optional<Coverage> coverage);

// The original colours as a paint: the palette index of the suit's lightest
// shade, whose ramp is the suit's own, under `coverage`.
PaintChoice originalColoursChoice(const Palette& palette, Coverage coverage);

// Whether every pixel that the map names in `marine` holds its base colour.
bool inOriginalColours(const MarineFrames& marine);

}  // namespace huevox::mapper
