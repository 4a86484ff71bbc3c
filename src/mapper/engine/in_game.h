// The marine in the engine itself: a two-player co-op demo in which one
// player watches the other turn round, walk and fire, played by dsda-doom
// with its video capture writing one raw frame per tic, and a contact sheet
// of the frames that show each pose. What is built here is built in memory;
// the run of the engine is commands/in_game_run.h's.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "mapper/pictures/sprite_sheet.h"

namespace huevox::mapper {

// The engine's frames as its capture writes them: RGB24, row by row.
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;
inline constexpr std::size_t kFrameBytes = std::size_t{kFrameWidth} * kFrameHeight * 3;

// Where the demo is played: the level, which the demo's PWAD replaces by a
// room of our own (in_game_level.h), and the viewer. The shown player is
// always player 1, the only one drawn in the archive's own colours (the
// others wear translated suits).
struct InGameLevel {
  std::string level;   // "MAP01" or "E1M1"
  int viewer = 0;      // 0-based player number of the one who watches
  int viewerTurn = 0;  // its turn in the first tic, in 1/256 of a circle, + to the left
};

// MAP01 when the archive has it, else E1M1 (the name under which the
// engine plays a first level of the archive's game); nothing when it has
// neither. The viewer is player 3, who turns right to face player 1.
std::optional<InGameLevel> inGameLevelOf(const std::vector<WadLump>& lumps);

// A frame of the demo that the sheet shows.
struct ShownFrame {
  std::string label;  // "turn 1" .. "turn 8", "walk 1" .. "walk 4", "fire 1", "fire 2"
  int frame = 0;      // 0-based number of the frame, one per tic
};

// The demo lump, Doom v1.9 format: a 13-byte header, four bytes per player
// in the game for each tic, then 80h.
std::vector<unsigned char> makeInGameDemo(const InGameLevel& level);
int inGameDemoTics();
std::vector<ShownFrame> inGameShownFrames();

// The engine's configuration for a capture run; `framesName` is where the
// capture writes, relative to the engine's working directory.
std::string inGameConfig(const std::string& framesName);

struct ContactSheet {
  int width = 0, height = 0;
  int columns = 0;
  std::vector<unsigned char> rgba;
  struct Cell {
    std::string label;
    int frame = 0;
    int x = 0, y = 0;
  };
  std::vector<Cell> cells;
};

// The part of a frame that the marine stands in, the same for every frame:
// measured in the room, he draws within x 195-444 and y 150-388 in all of
// them, the pistol's flash included. A run whose frames do not show him
// there is refused (marineMissing).
inline constexpr int kCropLeft = 176, kCropTop = 136, kCropWidth = 288, kCropHeight = 264;
inline constexpr int kLabelScale = 2;
inline constexpr int kLabelMargin = 4;  // between the cell's corner and the text, in pixels

// The shown frames cut to the marine, turns on the first row and the rest
// on the second, each with its label ("TURN 1") in the bitmap font in its
// top left corner, white on black (kLabelScale, kLabelMargin); `frames`
// holds whole frames back to back.
ContactSheet drawContactSheet(std::span<const unsigned char> frames,
                              const std::vector<ShownFrame>& shown);

// The player sprites of `file` (an archive or a PWAD of sprites) with every
// pixel in a colour that it does not have: the palette's lightest, or its
// darkest where the pixel is the lightest. Played in place of the sprites
// asked for, it shows where the marine is drawn: the frames differ there
// and nowhere else.
std::vector<unsigned char> markerSpritePwad(std::span<const unsigned char> file,
                                            const std::optional<Palette>& palette);

// Why the frames of the demo (`frames`) and of the same demo with the
// marker's sprites (`marked`) do not show the whole marine in each shown
// frame's cell: "none of him in 'turn 3'", "part of him outside the cell of
// 'walk 2'"; nothing when they do.
std::optional<std::string> marineMissing(std::span<const unsigned char> frames,
                                         std::span<const unsigned char> marked,
                                         const std::vector<ShownFrame>& shown);

}  // namespace huevox::mapper
