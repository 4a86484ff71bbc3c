// paint's way to the archive here, in the steps that pick takes as well, so
// that both check alike, refuse in the same words and write alike: the
// archive huevox2 would patch and its palette, then the map it reads,
// checked against the archive, then huevox2's own pass with a paint's plan.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/probe.h"
#include "archive/sprites.h"
#include "mapper/pictures/sprite_sheet.h"
#include "recolour/recolour_plan.h"
#include "services/whole_files.h"

namespace huevox::mapper {

struct PaintTarget {
  std::string archive;             // its name here
  FileImage image;                 // what paint reads of it (readArchiveLumps),
  std::span<unsigned char> bytes;  // until it is written
  Palette palette{};
  std::string mapName;
  std::vector<unsigned char> map;
  std::vector<PlayerSprite> sprites;  // once the map is checked
  SpriteAnchor anchor;
};

// The archive here and its palette. Returns the exit status where there is
// none to paint (said why).
std::optional<int> findPaintArchive(PaintTarget& target);

// play.dat here, checked against the archive; the archive's sprites and
// the anchor the pass takes. Returns the exit status where it cannot be
// painted through (said why, "nothing written").
std::optional<int> checkPaintMap(PaintTarget& target);

// Runs huevox2's own pass with `plan` on the archive (the target's bytes
// are let go of first); what it meets is said. Returns the exit status.
int paintInPlace(const RecolourPlan& plan, PaintTarget& target);

}  // namespace huevox::mapper
