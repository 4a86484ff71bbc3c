#include "mapper/pick/marine_frames.h"

#include <algorithm>

#include "mapper/paint/as_run.h"
#include "mapper/pictures/sprite_sheet.h"

namespace huevox::mapper {
namespace {

// A plan that gives every pixel the map names the byte `turn0` at turn 0
// and `turn1` at turn 1, whatever its base; or with `bases`, its base.
RecolourPlan probePlan(int turn0, int turn1, bool bases) {
  RecolourPlan plan;
  for (std::size_t base = 0; base < 256; ++base) {
    plan.bytes[0][base] = static_cast<unsigned char>(bases ? static_cast<int>(base) : turn0);
    plan.bytes[1][base] = static_cast<unsigned char>(bases ? static_cast<int>(base) : turn1);
  }
  return plan;
}

bool isPose(const std::string& name, std::size_t at, char pose, char rotation) {
  return name.size() >= at + 2 && name[at] == pose && name[at + 1] == rotation;
}

// The pass run three times in memory, on one copy of `archive` set back
// before each run: the turns (0 and 1, then 2 and 3, which tell a named
// pixel from one that happens to hold 0 or 1), then the bases; each run's
// sprite images kept in the order of `sprites`.
bool runImages(std::span<const unsigned char> archive, const std::vector<PlayerSprite>& sprites,
               std::span<const unsigned char> map, std::string& refusal,
               std::vector<SpriteImage>& turns, std::vector<SpriteImage>& others,
               std::vector<SpriteImage>& bases) {
  std::vector<unsigned char> work(archive.begin(), archive.end());
  const auto run = [&](const RecolourPlan& plan, std::vector<SpriteImage>& images) {
    std::copy(archive.begin(), archive.end(), work.begin());
    if (!recolourAsRun(plan, map, sprites, work, refusal)) return false;
    for (const PlayerSprite& sprite : sprites) images.push_back(spriteImage(work, sprite));
    return true;
  };
  return run(probePlan(0, 1, false), turns) && run(probePlan(2, 3, false), others) &&
         run(probePlan(0, 0, true), bases);
}

}  // namespace

std::optional<MarineFrames> MarineFrames::read(std::span<const unsigned char> archive,
                                               const std::vector<PlayerSprite>& sprites,
                                               std::span<const unsigned char> map,
                                               std::string& refusal) {
  std::vector<SpriteImage> turns, others, bases;
  if (!runImages(archive, sprites, map, refusal, turns, others, bases)) return std::nullopt;
  MarineFrames marine;
  for (std::size_t at = 0; at < sprites.size(); ++at) {
    const PlayerSprite& sprite = sprites[at];
    const SpriteImage image = spriteImage(archive, sprite);
    const SpriteImage& turn = turns[at];
    const SpriteImage& other = others[at];
    const SpriteImage& base = bases[at];
    PaintableFrame frame{sprite.name,      image.width, image.height, sprite.leftOffset,
                         sprite.topOffset, {},          {},           {}};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      const bool named = image.pixels[i] >= 0 && turn.pixels[i] != other.pixels[i];
      frame.original.push_back(static_cast<short>(image.pixels[i]));
      frame.base.push_back(static_cast<unsigned char>(named ? base.pixels[i] : 0));
      frame.turn.push_back(static_cast<signed char>(named ? turn.pixels[i] : -1));
    }
    if (frame.width > 0 && frame.height > 0) marine.frames_.push_back(std::move(frame));
  }
  for (const PaintableFrame& frame : marine.frames_) {
    if (frame.name.size() < 5 || frame.name[4] < 'A' || frame.name[4] > 'F') continue;
    marine.boxWidth_ = std::max(marine.boxWidth_, frame.width);
    marine.boxHeight_ = std::max(marine.boxHeight_, frame.height);
    marine.footLine_ = std::max(marine.footLine_, frame.topOffset);
  }
  if (marine.frames_.empty()) {
    refusal = "the archive has no player sprite that reads as a picture";
    return std::nullopt;
  }
  return marine;
}

std::optional<ShownFrame> MarineFrames::lookUp(char pose, int rotation) const {
  const char digit = static_cast<char>('0' + rotation);
  for (const PaintableFrame& frame : frames_) {
    if (isPose(frame.name, 4, pose, digit)) return ShownFrame{&frame, false};
  }
  for (const PaintableFrame& frame : frames_) {
    if (isPose(frame.name, 6, pose, digit)) return ShownFrame{&frame, true};
  }
  for (const PaintableFrame& frame : frames_) {
    if (isPose(frame.name, 4, pose, '0')) return ShownFrame{&frame, false};
  }
  return std::nullopt;
}

ShownFrame MarineFrames::find(char pose, int rotation) const {
  if (auto shown = lookUp(pose, rotation)) return *shown;
  if (auto shown = lookUp('A', rotation)) return *shown;
  if (auto shown = lookUp('A', 1)) return *shown;
  return ShownFrame{&frames_.front(), false};
}

int MarineFrames::leftInBox(const ShownFrame& shown) const {
  const PaintableFrame& frame = *shown.frame;
  const int origin = shown.mirrored ? frame.width - frame.leftOffset : frame.leftOffset;
  return std::clamp(boxWidth_ / 2 - origin, 0, std::max(0, boxWidth_ - frame.width));
}

int MarineFrames::topInBox(const ShownFrame& shown) const {
  const PaintableFrame& frame = *shown.frame;
  return std::clamp(footLine_ - frame.topOffset, 0, std::max(0, boxHeight_ - frame.height));
}

}  // namespace huevox::mapper
