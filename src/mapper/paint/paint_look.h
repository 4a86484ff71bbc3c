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
// "salmon" (a light red gone pale), "grey", "black".
std::string colourName(const Lab& lab);

// The share of the suit's pixels, by `counts` of their base colours, whose
// new colour in `ramp` reads as the hue of `colour`.
double shareInHue(const SuitRamp& ramp, const PaintColour& colour, const Palette& palette,
                  const PixelCounts& counts);

// What a paint's suit will look like, where it is not what was asked for,
// in words that name every colour 1% of its pixels or more are given, the
// most first, and the colour asked for as the suit's words name it ("dark
// brown" for #5C3A1E):
// - "this palette has no cyan; the suit will be dark grey, grey, black and
//   dark green": most of its pixels off the hue, or in two hues far apart
//   (pink as magenta and salmon);
// - "this palette has no dark yellow; the suit will be light yellow and
//   yellow, in 7 shades for its 16": less than half of its span of lightness kept ("few
//   shades of purple" where the suit's look would be the words it lacks);
// - "the suit's shading keeps it dark: white shows as dark grey, grey, ...":
//   the suit, weighed by its pixels, two steps of lightness's names
//   darker than the colour (white to dark grey, light pink to dark red);
// - "this palette gives orange mostly brown's colours; the suit will be
//   brown and orange": more than half of its pixels on colours that
//   another named colour's suit takes (the engines' player colours left
//   out: their ramps are the palette's own).
// Nothing where the suit reads as asked, or the paint leaves it to the
// engine's ramp.
std::optional<std::string> paintWarning(const PaintColour& colour, Coverage coverage,
                                        const Palette& palette, const PixelCounts& counts);

// The palette index that most of the suit's pixels (base colours 112-127,
// by `counts`) take under `table`: the colour the suit shows most, for a
// swatch of what a paint looks like.
int mostShownIndex(const PaintTable& table, const PixelCounts& counts);

// The warnings of each colour of `choice`, in its order (each after its
// colour's name when there are two).
std::vector<std::string> paintWarnings(const PaintChoice& choice, const Palette& palette,
                                       const PixelCounts& counts);

}  // namespace huevox::mapper
