#include "mapper/maps/pixel_map_maker.h"

#include <gtest/gtest.h>

#include "mapper/engine/demo_wad.h"
#include "mapper/maps/pixel_map_check.h"
#include "recolour/pixel_map.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

using testing::TestWad;

SpriteImage picture(std::string name, int width, int height, std::vector<int> pixels) {
  SpriteImage image;
  image.name = std::move(name);
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return image;
}

std::vector<PixelMapRecord> records(const std::vector<unsigned char>& map) {
  std::vector<PixelMapRecord> out;
  for (std::size_t at = 0; at + kRecordSize <= map.size(); at += kRecordSize) {
    out.push_back(decodeRecord(map.data() + at));
  }
  return out;
}

// 0-based file offsets and indexes of the pixel bytes that the records name.
std::vector<std::pair<std::int64_t, int>> targets(const MadeMap& made) {
  std::vector<std::pair<std::int64_t, int>> out;
  for (const PixelMapRecord& r : records(made.bytes)) {
    out.emplace_back(r.position + made.summary.delta - 1, r.storedColor - 1);
  }
  return out;
}

TEST(PixelMapMaker, OneRecordPerPixelInDirectoryAndFileOrder) {
  TestWad wad(100);
  wad.add("PLAYPAL", std::vector<unsigned char>(768, 7));
  // Two columns: 112 over a gap over 130, then 5 and 6.
  const auto first =
      wad.add("PLAYA1", encodePicture(picture("PLAYA1", 2, 3, {112, 5, -1, 6, 130, -1}), 0, 0));
  wad.add("PLAYB1", encodePicture(picture("PLAYB1", 1, 1, {200}), 0, 0));
  const std::vector<unsigned char> file = wad.build();
  const MadeMap made = makePixelMap(file, findPlayerSprites(file));
  ASSERT_EQ(made.error, "");
  EXPECT_EQ(made.summary.anchorOffset, first);
  EXPECT_EQ(made.summary.delta, first - 5699524);
  EXPECT_EQ(made.summary.sprites, 2u);
  EXPECT_EQ(made.summary.records, 5u);
  EXPECT_EQ(recordsInRange(made.summary, Coverage::Suit), 1u);     // 112
  EXPECT_EQ(recordsInRange(made.summary, Coverage::Partial), 2u);  // 112 and 130
  EXPECT_EQ(made.summary.outsideRanges, 3u);                       // 5, 6 and 200
  EXPECT_EQ(rangeSummaryLines(made.summary),
            (std::vector<std::string>{"  suit 112-127 (Suit recolours them): 1",
                                      "  partial-kept 110-130 (Partial keeps them): 2",
                                      "  other (outside 110-130): 3"}));
  EXPECT_EQ(made.summary.leftOut, 0u);

  // Every target is the pixel byte itself (never the padding), holding the
  // base index; file order: column 0's posts, then column 1's.
  std::vector<int> indexes;
  std::int64_t previous = -1;
  for (auto [offset, base] : targets(made)) {
    EXPECT_EQ(file[static_cast<std::size_t>(offset)], base);
    EXPECT_GT(offset, previous);
    previous = offset;
    indexes.push_back(base);
  }
  EXPECT_EQ(indexes, (std::vector<int>{112, 130, 5, 6, 200}));
  // The reference archive's PLAYA1 lies at 5699524: the first pixel of a
  // picture of width 2 there is at byte 5699524 + 16 + 3, position +1.
  EXPECT_EQ(records(made.bytes)[0].position, 5699524 + 8 + 8 + 3 + 1);
}

TEST(PixelMapMaker, LeavesOutWhatNoRecordCanHoldAndWhatIsNoPicture) {
  TestWad wad;
  const auto lump = encodePicture(picture("PLAYA1", 1, 3, {255, 9, 255}), 0, 0);
  const auto a1 = wad.add("PLAYA1", lump);
  wad.alias("PLAYA2", a1, static_cast<std::int64_t>(lump.size()));         // the same data again
  wad.add("PLAYPAL", encodePicture(picture("PLAYPAL", 1, 1, {3}), 0, 0));  // never a sprite
  wad.add("PLAYX0", {1, 2, 3});                                            // no picture
  wad.add("TROOA1", encodePicture(picture("TROOA1", 1, 1, {4}), 0, 0));    // not the player
  const std::vector<unsigned char> file = wad.build();
  const MadeMap made = makePixelMap(file, findPlayerSprites(file));
  ASSERT_EQ(made.error, "");
  EXPECT_EQ(made.summary.sprites, 2u);
  EXPECT_EQ(made.summary.sharedSprites, 1u);
  EXPECT_EQ(made.summary.leftOut, 2u);
  ASSERT_EQ(made.summary.records, 1u);
  EXPECT_EQ(records(made.bytes)[0].storedColor, 10);
}

TEST(PixelMapMaker, RefusesAnArchiveWithoutPlaya1) {
  TestWad wad;
  wad.add("PLAYB1", encodePicture(picture("PLAYB1", 1, 1, {4}), 0, 0));
  const std::vector<unsigned char> file = wad.build();
  const MadeMap made = makePixelMap(file, findPlayerSprites(file));
  EXPECT_NE(made.error.find("PLAYA1"), std::string::npos);
  EXPECT_TRUE(made.bytes.empty());
}

TEST(PixelMapMaker, RefusesAPositionThatARecordCannotHold) {
  // PLAYA1 lies more than 5699524 bytes after a sprite before it, so that
  // sprite's pixels would have positions below 1.
  TestWad wad;
  wad.add("PLAYB1", encodePicture(picture("PLAYB1", 1, 1, {4}), 0, 0));
  wad.add("FILLER", std::vector<unsigned char>(5699600, 0));
  wad.add("PLAYA1", encodePicture(picture("PLAYA1", 1, 1, {4}), 0, 0));
  const std::vector<unsigned char> file = wad.build();
  const MadeMap made = makePixelMap(file, findPlayerSprites(file));
  EXPECT_NE(made.error.find("PLAYB1"), std::string::npos) << made.error;
  EXPECT_TRUE(made.bytes.empty());
}

}  // namespace
}  // namespace huevox::mapper
