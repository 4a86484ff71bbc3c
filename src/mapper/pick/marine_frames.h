// The marine's frames as the picker recolours them at every key. Each
// pixel keeps the byte the archive has and, where the map names it, the
// base index and the camouflage turn that the pass gives it, worked out once
// by the pass's own check (`recolourAsRun`); a paint's plan then gives every
// pixel its byte by a look-up, as the pass would write it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "recolour/recolour_plan.h"

namespace huevox::mapper {

struct PaintableFrame {
  std::string name;
  int width = 0;
  int height = 0;
  int leftOffset = 0;
  int topOffset = 0;
  std::vector<short> original;      // row by row: the byte, or -1 where no post draws
  std::vector<unsigned char> base;  // the base index the map gives the pixel
  std::vector<signed char> turn;    // its turn, or -1 where the map names it not
  // The byte at (x, y) under `plan`, or -1 where nothing is drawn.
  int byteAt(int x, int y, const RecolourPlan& plan) const {
    const auto at = static_cast<std::size_t>(y * width + x);
    if (original[at] < 0 || turn[at] < 0) return original[at];
    return plan.bytes[static_cast<std::size_t>(turn[at])][base[at]];
  }
};

// A frame as it is shown: mirrored for the rotations that a lump of two
// rotations ("PLAYA2A8") draws the other way round.
struct ShownFrame {
  const PaintableFrame* frame = nullptr;
  bool mirrored = false;
};

class MarineFrames {
 public:
  // From the whole archive in memory and its player sprites, through `map`.
  // Nothing, with `refusal` set, where the pass would refuse the map.
  static std::optional<MarineFrames> read(std::span<const unsigned char> archive,
                                          const std::vector<PlayerSprite>& sprites,
                                          std::span<const unsigned char> map, std::string& refusal);

  // The frame of `pose` (A to F) at `rotation` (1 to 8): the lump of that
  // rotation, else one for every rotation ("PLAYA0"), else the standing
  // frame's, else the first frame.
  ShownFrame find(char pose, int rotation) const;

  // The box that every frame of poses A to F fits in, in pixels.
  int boxWidth() const { return boxWidth_; }
  int boxHeight() const { return boxHeight_; }
  // Where `shown`'s top left pixel stands in the box: its origin at the
  // box's middle and the feet on the box's foot line, kept inside the box.
  int leftInBox(const ShownFrame& shown) const;
  int topInBox(const ShownFrame& shown) const;

  // Every frame, in the archive's order.
  const std::vector<PaintableFrame>& frames() const { return frames_; }

 private:
  std::optional<ShownFrame> lookUp(char pose, int rotation) const;

  std::vector<PaintableFrame> frames_;
  int boxWidth_ = 1;
  int boxHeight_ = 1;
  int footLine_ = 0;  // the largest top offset
};

}  // namespace huevox::mapper
