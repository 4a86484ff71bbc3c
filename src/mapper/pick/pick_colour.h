// The colour arithmetic of the picker: the chosen colour as hue,
// saturation and lightness (what its keys turn), its #RRGGBB text, and the
// nearest of a terminal's 256 colours for a terminal without 24-bit colour.
#pragma once

#include <string>

#include "services/colour_text.h"

namespace huevox::mapper {

// Hue in degrees (0 to below 360), saturation and lightness from 0 to 1, as
// CSS's hsl() reads them.
struct Hsl {
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
};

Hsl hslOf(const Rgb& rgb);
Rgb rgbOf(const Hsl& hsl);

// "#D04020".
std::string hexText(const Rgb& rgb);

// The index (16 to 255) of the xterm 256-colour palette nearest `rgb` in
// OKLab: its 6 x 6 x 6 cube or its 24 greys. A clearly coloured `rgb`
// (chroma 0.03 or more) gets a colour that is no grey, within 30 degrees
// of its hue: the cube is coarse in the dark, where the nearest by
// distance alone is often a grey. The first 16 are left out, since each
// terminal shows them as its user set them.
int nearestOf256(const Rgb& rgb);

// The colour of index 16 to 255 of that palette.
Rgb colourOf256(int index);

}  // namespace huevox::mapper
