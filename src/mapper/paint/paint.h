// Shade-keeping colours: a colour chosen by name, palette number or RGB,
// and the table that gives each base index the coverage recolours the
// palette index nearest to that colour at the base colour's own lightness,
// so that the folds and the light of the sprites stay.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapper/pictures/sprite_sheet.h"
#include "recolour/recolour_plan.h"
#include "recolour/run_settings.h"

namespace huevox::mapper {

struct PaintColour {
  std::string label;  // as the user wrote it
  Rgb rgb{};
  // The first index of the ramp that the engine's own translation of a
  // player sends the suit to (112 + k becomes ramp + k), or none.
  std::optional<int> engineRamp;
};

// The colours that have a name, in the order of the help.
struct NamedColour {
  std::string_view name;
  Rgb rgb;
  std::optional<int> engineRamp;
};
std::vector<NamedColour> namedColours();

// Reads "#RRGGBB", a palette index from 0 to 255 (the colour of that index
// in `palette`), or a name of `namedColours` in any letter case. On a text
// that is none of them sets `error` to say what was expected.
std::optional<PaintColour> readPaintColour(std::string_view text, const Palette& palette,
                                           std::string& error);

// Reads "A", "P" or "S" (any letter case) as the coverage table's letters.
std::optional<Coverage> readCoverageLetter(std::string_view text);

// By base index: the palette index that `colour` gives it under
// `coverage`, or the base index itself where the coverage keeps it.
using PaintTable = std::array<unsigned char, 256>;
PaintTable paintTable(const PaintColour& colour, Coverage coverage, const Palette& palette);

// The plan that paints `colour` (and, with `second`, the two alternating
// pixel by pixel as huevox2's camouflage alternates them: the first pixel
// that the map names takes `second`, the next `colour`) under `coverage`.
// Every byte is a palette index, so no turn fails.
RecolourPlan paintPlan(const PaintColour& colour, const PaintColour* second, Coverage coverage,
                       const Palette& palette);

// A paint as the user chose it: one colour or two, and the coverage.
struct PaintChoice {
  PaintColour first;
  std::optional<PaintColour> second;
  Coverage coverage = Coverage::Suit;
};

// The words of `text`, parted by blanks ("red blue").
std::vector<std::string> wordsOf(std::string_view text);

// Reads one or two colours and the coverage's letter (the suit when none is
// given); false, with `error` saying why, for anything else.
bool readPaintChoice(const std::vector<std::string>& colours,
                     const std::optional<std::string>& coverage, const Palette& palette,
                     PaintChoice& choice, std::string& error);

// `paintPlan` of the choice.
RecolourPlan planOfChoice(const PaintChoice& choice, const Palette& palette);

// "red on the suit (base colours 112-127)", "red and blue, pixel by pixel,
// on every pixel", for the messages.
std::string paintChoiceText(const PaintChoice& choice);

// Whether `coverage` gives base index `base` a new colour.
bool paintRecolours(Coverage coverage, int base);

// A point of the OKLab colour space: `l` the lightness (0 black, 1 white),
// `a` and `b` the green-red and blue-yellow axes.
struct Lab {
  double l = 0, a = 0, b = 0;
};
Lab toOklab(const Rgb& rgb);

// Its hue in degrees (0 to 360, red near 30, blue near 265) and chroma.
double hueOf(const Lab& lab);
double chromaOf(const Lab& lab);

// Whether `lab` reads as `hue`: clearly coloured (chroma 0.03 or more, and
// 0.13 of its lightness or more) and within 30 degrees of it.
bool readsAsHue(const Lab& lab, double hue);

// The suit's shades that a paint gives a colour of its own (those the
// coverage recolours, less those the engine's ramp gives), lightest first,
// and the index each gets.
struct SuitRamp {
  std::vector<int> shades;
  std::vector<int> ramp;
  // Whether the palette holds the chosen hue at all; how much of the span
  // of lightness the suit's shades would have is left to them (1 when the
  // ramp has room at its own lightness).
  bool hueHeld = false;
  double kept = 1.0;
  // Whether the ramp's darkest end had to be lighter (the palette holds
  // the hue in no colour as dark) or its lightest end darker.
  bool darkRaised = false;
  bool lightLowered = false;
};
SuitRamp suitRamp(const PaintColour& colour, Coverage coverage, const Palette& palette);

}  // namespace huevox::mapper
