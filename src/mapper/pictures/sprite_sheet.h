// Pictures of the player sprites: each sprite as a grid of palette indexes,
// a sheet of all of them in RGBA, and a frame drawn in a terminal in colour
// half blocks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "services/colour_text.h"

namespace huevox::mapper {

using Palette = std::array<Rgb, 256>;

// The first palette of the first "PLAYPAL" lump, if the archive holds one of
// at least 768 bytes.
std::optional<Palette> findPalette(std::span<const unsigned char> file,
                                   const std::vector<WadLump>& lumps);

struct SpriteImage {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // row by row; a palette index, or -1 where no post draws
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The picture that `sprite`'s posts draw; rows below the picture's height
// (tall posts that run past it) are cut off, as the game does.
SpriteImage spriteImage(std::span<const unsigned char> file, const PlayerSprite& sprite);

struct SheetFrame {
  std::string name;
  int x = 0, y = 0;  // top left corner of the picture on the sheet
  int width = 0, height = 0;
};

struct SheetLayout {
  int width = 0, height = 0;
  int cellWidth = 0, cellHeight = 0;
  int columns = 0, rows = 0;
  std::vector<SheetFrame> frames;
};

// Frames in the order given, left to right and top to bottom, each in a cell
// as large as the largest picture plus a gap of `kSheetGap` pixels.
inline constexpr int kSheetGap = 2;
SheetLayout layoutSheet(const std::vector<SpriteImage>& images, int columns);

// Width × height RGBA pixels, transparent where no frame draws.
std::vector<unsigned char> drawSheet(const std::vector<SpriteImage>& images,
                                     const SheetLayout& layout, const Palette& palette);

// One picture for the terminal: each line is two rows of pixels, the upper
// one in the foreground colour of "▀" and the lower in its background; the
// terminal's own colours show where nothing is drawn.
ColourText terminalPicture(const SpriteImage& image, const Palette& palette);

}  // namespace huevox::mapper
