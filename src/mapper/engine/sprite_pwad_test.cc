/*
 * Checks the sprite archive by reading it back with the same directory and sprite readers that
 * serve a full game archive. One test compares names, raw bytes and decoded pixels with the
 * source, the other covers two names that share one picture.
 */
#include "mapper/engine/sprite_pwad.h"

#include <gtest/gtest.h>

#include "mapper/engine/demo_wad.h"
#include "mapper/pictures/sprite_sheet.h"
#include "same_bytes.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

TEST(SpritePwad, HoldsEveryPlayerSpriteBetweenTheMarkers) {
  const std::vector<unsigned char> wad = makeDemoWad();
  const std::vector<PlayerSprite> sprites = findPlayerSprites(wad);
  // At least two sprites, so that a wrong start for a later lump would show.
  ASSERT_GT(sprites.size(), 1u);
  const std::vector<unsigned char> pwad = makeSpritePwad(wad, sprites);
  EXPECT_EQ(std::string(pwad.begin(), pwad.begin() + 4), "PWAD");

  const std::vector<WadLump> lumps = readDirectory(pwad);
  // Two more than the sprites, for the markers; the loop below relies on both counts to stay in
  // range.
  ASSERT_EQ(lumps.size(), sprites.size() + 2);
  EXPECT_EQ(lumps.front().name, "S_START");
  EXPECT_EQ(lumps.front().size, 0);
  EXPECT_EQ(lumps.back().name, "S_END");
  EXPECT_EQ(lumps.back().size, 0);
  const std::vector<PlayerSprite> read = findPlayerSprites(pwad);
  ASSERT_EQ(read.size(), sprites.size());
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    // Lump 0 is "S_START", so sprite `i` is lump `i + 1`.
    EXPECT_EQ(lumps[i + 1].name, sprites[i].name);
    EXPECT_TRUE(std::equal(
        pwad.begin() + lumps[i + 1].offset, pwad.begin() + lumps[i + 1].offset + lumps[i + 1].size,
        wad.begin() + sprites[i].offset, wad.begin() + sprites[i].offset + sprites[i].size));
    const SpriteImage a = spriteImage(wad, sprites[i]);
    const SpriteImage b = spriteImage(pwad, read[i]);
    EXPECT_PRED_FORMAT2(huevox::testing::SameBytes, a.pixels, b.pixels) << sprites[i].name;
  }
}

TEST(SpritePwad, ASharedPictureIsWrittenForEachName) {
  testing::TestWad wad;
  SpriteImage image;
  image.width = 1;
  image.height = 1;
  image.pixels = {112};
  const std::vector<unsigned char> picture = encodePicture(image, 0, 0);
  const std::int64_t at = wad.add("PLAYA1", picture);
  // A second directory name for the bytes already stored at `at`, with no data added.
  wad.alias("PLAYA2A8", at, static_cast<std::int64_t>(picture.size()));
  wad.add("PLAYPAL", std::vector<unsigned char>(768, 1));
  const std::vector<unsigned char> file = wad.build();
  const std::vector<unsigned char> pwad = makeSpritePwad(file, findPlayerSprites(file));
  const std::vector<WadLump> lumps = readDirectory(pwad);
  // Two names and two markers: "PLAYPAL" is not carried over.
  ASSERT_EQ(lumps.size(), 4u);
  EXPECT_EQ(lumps[1].name, "PLAYA1");
  EXPECT_EQ(lumps[2].name, "PLAYA2A8");
  // The first copy starts at 12, right after the header, and the second at 12 plus the picture's
  // size.
  EXPECT_NE(lumps[1].offset, lumps[2].offset);
  EXPECT_EQ(lumps[1].size, static_cast<std::int64_t>(picture.size()));
  EXPECT_EQ(lumps[2].size, static_cast<std::int64_t>(picture.size()));
}

}  // namespace
}  // namespace huevox::mapper
