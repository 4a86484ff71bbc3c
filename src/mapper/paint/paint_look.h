// What a paint's suit looks like on a palette, in words: whether it reads
// as the colour asked for, and where the palette cannot give that colour,
// the warning that says what the suit will be instead.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "mapper/paint/paint.h"

namespace huevox::mapper {

// By palette index: how many pixels of the player sprites hold it (data
// that several sprites share counted once).
using PixelCounts = std::array<std::int64_t, 256>;
PixelCounts basePixelCounts(std::span<const unsigned char> file,
                            const std::vector<PlayerSprite>& sprites);

// The same by the base colours that the records of a pixel map hold: the
// archive's own colours, where its bytes may be recoloured now.
PixelCounts mapPixelCounts(std::span<const unsigned char> map);

// A colour in plain words: "light blue", "dark red", "olive", "brown",
// "grey", "black".
std::string colourName(const Lab& lab);

// The share of the suit's pixels, by `counts` of their base colours, whose
// new colour in `ramp` reads as the hue of `colour`.
double shareInHue(const SuitRamp& ramp, const PaintColour& colour, const Palette& palette,
                  const PixelCounts& counts);

// "this palette has no cyan; the suit will be light blue and grey": said
// where the suit will not read as a colour that has a hue (most of its
// pixels off it), or keeps less than half of its span of lightness
// (", in 2 shades for its 16"; "few shades of purple" where the suit's
// look would be the words it lacks); nothing where it reads as asked, or the
// colour has no hue, or the paint leaves the suit to the engine's ramp.
std::optional<std::string> paintWarning(const PaintColour& colour, Coverage coverage,
                                        const Palette& palette, const PixelCounts& counts);

// The warnings of each colour of `choice`, in its order (each after its
// colour's name when there are two).
std::vector<std::string> paintWarnings(const PaintChoice& choice, const Palette& palette,
                                       const PixelCounts& counts);

}  // namespace huevox::mapper
