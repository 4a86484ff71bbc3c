// A small archive of our own for the demo and the tests: a palette laid out
// like the game's (the suit greens at 112 to 127, reds from 176, blues from
// 192) and a few frames of a figure in a green suit.
#pragma once

#include <vector>

#include "mapper/pictures/sprite_sheet.h"

namespace huevox::mapper {

// Encodes a picture in the game's format: a post for every run of drawn
// pixels in a column, at most 128 pixels long; -1 is not drawn.
std::vector<unsigned char> encodePicture(const SpriteImage& image, int leftOffset, int topOffset);

Palette demoPalette();

// The frames of the figure: PLAYA1 first.
std::vector<SpriteImage> demoFrames();

// The whole archive: "PLAYPAL", the sprite markers and the frames.
std::vector<unsigned char> makeDemoWad();

}  // namespace huevox::mapper
