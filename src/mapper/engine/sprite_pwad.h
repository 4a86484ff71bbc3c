// A small patch archive (PWAD) of the player sprites: "S_START", every
// player sprite lump of an archive, "S_END". A source port loads it over the
// game archive (-file) and shows these sprites instead of the game's own;
// the palette stays the game archive's.
#pragma once

#include <span>
#include <vector>

#include "archive/sprites.h"

namespace huevox::mapper {

// The PWAD of `sprites` (as findPlayerSprites gives them) with their data
// taken from `file`, in directory order, each lump with data of its own.
std::vector<unsigned char> makeSpritePwad(std::span<const unsigned char> file,
                                          const std::vector<PlayerSprite>& sprites);

}  // namespace huevox::mapper
