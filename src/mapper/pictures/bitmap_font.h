// A bitmap font of our own for the pictures huevox2-map draws: digits, the
// capital letters and a few signs, each glyph 3 pixels wide and 5 high,
// drawn at any whole scale into an RGBA picture.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace huevox::mapper {

inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;
inline constexpr int kGlyphGap = 1;  // between glyphs, in font pixels

// The width in picture pixels of `text` drawn at `scale`.
int textWidth(std::string_view text, int scale);

// Draws `text` with its top left corner at (x, y) into `rgba`, a picture
// `width` pixels wide; pixels outside the picture are skipped. A character
// the font lacks is drawn as a blank.
void drawText(std::vector<unsigned char>& rgba, int width, int x, int y, std::string_view text,
              int scale, const std::array<unsigned char, 3>& colour);

// Whether the glyph of `c` sets the font pixel at column `x`, row `y`.
bool glyphPixel(char c, int x, int y);

}  // namespace huevox::mapper
