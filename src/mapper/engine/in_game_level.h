// The level that show --in-game plays its demo on: a room of our own, put
// over the archive's first level by the demo's PWAD, so that where the two
// players stand and which way they face is the same on every archive,
// whatever its own first map looks like.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "mapper/engine/sprite_pwad.h"

namespace huevox::mapper {

// The room's wall texture and its floor's and ceiling's flat, by name.
struct RoomLooks {
  std::string wall;
  std::string flat;
};

// A wall texture and a flat that the archive holds, so that the engine
// finds them: the first of a few plain ones that the games share, else the
// archive's first (texture 0 is never drawn, so its second); the plain
// names when the archive has no textures or flats to read.
RoomLooks roomLooksOf(std::span<const unsigned char> file, const std::vector<WadLump>& lumps);

// Where the room's things stand, in map units: player 1 (shown) 96 units
// south of player 3 (the viewer), both facing east.
inline constexpr int kShownX = 0, kShownY = 0;
inline constexpr int kViewerX = 0, kViewerY = 96;

// The level's lumps, from its marker (`level`, "MAP01" or "E1M1") to its
// BLOCKMAP: one square sector, lit evenly, with the four player starts and
// nothing else; no nodes, as a level of one convex sector needs none.
std::vector<PwadLump> roomLevelLumps(const std::string& level, const RoomLooks& looks);

}  // namespace huevox::mapper
