// The demo archive with its player sprites, the map made of it and its
// palette: what the picker's tests draw and paint from.
#pragma once

#include <string>
#include <vector>

#include "mapper/engine/demo_wad.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/pick/marine_frames.h"

namespace huevox::mapper {

struct DemoMarine {
  std::vector<unsigned char> file = makeDemoWad();
  std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  MadeMap made = makePixelMap(file, sprites);
  Palette palette = demoPalette();

  // The marine of `archive` (by default the demo archive as made), read
  // through the made map.
  MarineFrames frames(const std::vector<unsigned char>& archive) const {
    std::string refusal;
    return *MarineFrames::read(archive, sprites, made.bytes, refusal);
  }
  MarineFrames frames() const { return frames(file); }
};

}  // namespace huevox::mapper
