#include "mapper/pick/marine_frames.h"

#include <gtest/gtest.h>

#include "demo_marine.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"

namespace huevox::mapper {
namespace {

using Fixture = DemoMarine;

PaintColour colour(const char* name, const Palette& palette) {
  std::string error;
  return *readPaintColour(name, palette, error);
}

// Every pixel of every frame gets, by the look-up, the byte that the pass
// writes: one colour and two, on each coverage, through the map's turns.
TEST(MarineFrames, EachPixelGetsTheByteThePassWrites) {
  Fixture f;
  std::string refusal;
  const std::optional<MarineFrames> marine =
      MarineFrames::read(f.file, f.sprites, f.made.bytes, refusal);
  ASSERT_TRUE(marine) << refusal;
  const PaintColour red = colour("red", f.palette), blue = colour("blue", f.palette);
  for (Coverage coverage : {Coverage::Suit, Coverage::Partial, Coverage::All}) {
    for (const PaintColour* second : {static_cast<const PaintColour*>(nullptr), &blue}) {
      const RecolourPlan plan = paintPlan(red, second, coverage, f.palette);
      std::vector<unsigned char> painted = f.file;
      ASSERT_TRUE(recolourAsRun(plan, f.made.bytes, f.sprites, painted, refusal)) << refusal;
      for (const PlayerSprite& sprite : f.sprites) {
        const SpriteImage image = spriteImage(painted, sprite);
        const ShownFrame shown = marine->find(sprite.name[4], sprite.name[5] - '0');
        if (shown.frame->name != sprite.name) continue;
        for (int y = 0; y < image.height; ++y) {
          for (int x = 0; x < image.width; ++x) {
            ASSERT_EQ(shown.frame->byteAt(x, y, plan), image.at(x, y))
                << sprite.name << " " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(MarineFrames, AFrameIsFoundByPoseAndRotation) {
  Fixture f;
  std::string refusal;
  const std::optional<MarineFrames> marine =
      MarineFrames::read(f.file, f.sprites, f.made.bytes, refusal);
  ASSERT_TRUE(marine) << refusal;
  // The demo has rotation 1 of A to F only: any other rotation shows it.
  EXPECT_EQ(marine->find('A', 1).frame->name, "PLAYA1");
  EXPECT_EQ(marine->find('E', 5).frame->name, "PLAYA1");
  EXPECT_EQ(marine->find('F', 1).frame->name, "PLAYF1");
  EXPECT_FALSE(marine->find('F', 1).mirrored);
  EXPECT_GT(marine->boxWidth(), 1);
  EXPECT_GT(marine->boxHeight(), 1);
}

TEST(MarineFrames, AMapThePassRefusesIsRefused) {
  Fixture f;
  std::vector<unsigned char> shifted = f.made.bytes;
  shifted[0] ^= 0x40;  // the first record far off its pixel
  std::string refusal;
  EXPECT_FALSE(MarineFrames::read(f.file, f.sprites, shifted, refusal));
  EXPECT_NE(refusal.find("does not fit"), std::string::npos) << refusal;
}

}  // namespace
}  // namespace huevox::mapper
