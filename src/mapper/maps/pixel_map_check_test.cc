/*
 * Tests the check of a pixel map against maps that makePixelMap builds, from the demo archive or
 * from small archives put together in the test. Most cases copy a made map, damage the copy and
 * state which record is reported or which count changes. Many expected numbers come from the
 * maker's own summary, so a change to the record format has to reach maker and checker alike.
 */
#include "mapper/maps/pixel_map_check.h"

#include <set>

#include <gtest/gtest.h>

#include "mapper/engine/demo_wad.h"
#include "mapper/maps/pixel_map_maker.h"
#include "recolour/pixel_map.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

// The members are built in the order they stand in, and each uses those above it, so the order
// must stay: bytes, sprites found in them, then the map.
struct Fixture {
  std::vector<unsigned char> file = makeDemoWad();
  std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  MadeMap made = makePixelMap(file, sprites);
};

// Adds `by` to the position of each whole record and leaves colour bytes and any leftover tail
// alone. The map comes by value, so the caller's copy is unchanged.
std::vector<unsigned char> shifted(std::vector<unsigned char> map, std::int32_t by) {
  for (std::size_t at = 0; at + kRecordSize <= map.size(); at += kRecordSize) {
    const std::int32_t position = decodeRecord(map.data() + at).position + by;
    for (int i = 0; i < 4; ++i) {
      map[at + static_cast<std::size_t>(i)] =
          static_cast<unsigned char>(static_cast<std::uint32_t>(position) >> (8 * i));
    }
  }
  return map;
}

// The first record (1-based) whose target moved by `by` is neither a pixel
// that the map names nor the padding byte beside one.
std::uint64_t firstOffRun(const MadeMap& made, std::int64_t by) {
  std::set<std::int64_t> allowed;
  std::vector<std::int64_t> targets;
  for (std::size_t at = 0; at < made.bytes.size(); at += kRecordSize) {
    const std::int64_t target = decodeRecord(made.bytes.data() + at).position + made.summary.delta;
    targets.push_back(target);
    // With targets 10 to 14 the allowed values are 9 to 15. Moved by 3, targets 10, 11 and 12
    // reach 13, 14 and 15, but 13 reaches 16, so the fourth record is the answer.
    allowed.insert({target - 1, target, target + 1});
  }
  for (std::size_t k = 0; k < targets.size(); ++k) {
    if (!allowed.count(targets[k] + by)) return k + 1;
  }
  return 0;
}

TEST(PixelMapCheck, AMapWholeOrDamagedNamesPixelsWithItsRecordsAFileOfAnotherKindDoesNot) {
  Fixture f;
  const std::vector<unsigned char>& good = f.made.bytes;
  const std::uint64_t records = good.size() / kRecordSize;
  ASSERT_GT(records, 10u);
  std::vector<unsigned char> zeroed = good;
  zeroed[4] = 0;  // the first record's colour byte
  std::vector<unsigned char> grown = good;
  grown.push_back(7);
  std::vector<unsigned char> other(good.size());
  for (std::size_t i = 0; i < other.size(); ++i) other[i] = static_cast<unsigned char>(i * 7 + 1);
  // Only whole records count and only their positions matter: a cut byte costs the last record, a
  // lone extra byte adds none, and a zeroed colour changes nothing. `other` begins with the bytes
  // 1, 8, 15, 22, which read as position 370083841.
  const struct {
    const char* what;
    std::vector<unsigned char> map;
    std::uint64_t whole, onPixels;
  } cases[] = {
      {"whole", good, records, records},
      {"cut by one byte", {good.begin(), good.end() - 1}, records - 1, records - 1},
      {"grown by one byte", grown, records, records},
      {"a colour zeroed", zeroed, records, records},
      {"shifted off the sprites", shifted(good, 1 << 24), records, 0},
      {"of another kind", other, records, 0},
  };
  for (const auto& c : cases) {
    const RecordsOnPixels named = recordsOnPixels(f.file, f.sprites, c.map);
    EXPECT_EQ(named.whole, c.whole) << c.what;
    EXPECT_EQ(named.onPixels, c.onPixels) << c.what;
  }
}

TEST(PixelMapCheck, AMadeMapFitsItsArchive) {
  Fixture f;
  ASSERT_EQ(f.made.error, "");
  const MapCheck check = checkPixelMap(f.file, f.sprites, f.made.bytes);
  EXPECT_TRUE(check.fits());
  EXPECT_EQ(check.records, f.made.summary.records);
  EXPECT_EQ(check.sprites, f.sprites.size());
  EXPECT_EQ(check.differing, 0u);

  // A recoloured pixel counts as differing; the map still fits.
  const PixelMapRecord first = decodeRecord(f.made.bytes.data());
  // Flipping the lowest bit always changes the byte, and the maker lists a byte once, so the two
  // flips hit different bytes. The map keeps the old indexes.
  f.file[static_cast<std::size_t>(first.position + f.made.summary.delta - 1)] ^= 1;
  f.file[static_cast<std::size_t>(decodeRecord(f.made.bytes.data() + 5).position +
                                  f.made.summary.delta - 1)] ^= 1;
  EXPECT_EQ(checkPixelMap(f.file, f.sprites, f.made.bytes).differing, 2u);
}

TEST(PixelMapCheck, CountsThePixelsTheMapNames) {
  // A picture with a pixel of index 255, which no record can hold, and a
  // second sprite sharing the first one's data: each pixel counts once.
  testing::TestWad wad;
  SpriteImage image;
  image.width = 2;
  image.height = 3;
  // Row by row, with -1 for a gap: the left column is 112, 113, 40, the right one 255, gap, 41.
  // That makes five pixel bytes and four records.
  image.pixels = {112, 255, 113, -1, 40, 41};
  const std::vector<unsigned char> picture = encodePicture(image, 0, 0);
  const std::int64_t at = wad.add("PLAYA1", picture);
  wad.alias("PLAYA2A8", at, static_cast<std::int64_t>(picture.size()));
  const std::vector<unsigned char> file = wad.build();
  const std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  const MadeMap made = makePixelMap(file, sprites);
  ASSERT_EQ(made.summary.records, 4u);

  const MapCheck whole = checkPixelMap(file, sprites, made.bytes);
  EXPECT_TRUE(whole.fits());
  EXPECT_EQ(whole.pixels, 5u);
  EXPECT_EQ(whole.covered, 4u);
  EXPECT_EQ(whole.uncoverable, 1u);
  EXPECT_EQ(whole.missed(), 0u);

  // Cut short on a record boundary: it still fits, but misses pixels.
  const std::vector<unsigned char> cut(made.bytes.begin(), made.bytes.begin() + 2 * kRecordSize);
  // The two records kept cover two of the five pixels; with the 255 set apart, 5 - 2 - 1 = 2 are
  // missed.
  const MapCheck short_ = checkPixelMap(file, sprites, cut);
  EXPECT_TRUE(short_.fits());
  EXPECT_EQ(short_.covered, 2u);
  EXPECT_EQ(short_.missed(), 2u);

  // A record named twice covers its pixel once.
  std::vector<unsigned char> twice = made.bytes;
  twice.insert(twice.end(), made.bytes.begin(), made.bytes.begin() + kRecordSize);
  EXPECT_EQ(checkPixelMap(file, sprites, twice).covered, 4u);
}

TEST(PixelMapCheck, ReportsTheFirstRecordThatDoesNotFit) {
  Fixture f;
  struct Case {
    const char* what;
    std::vector<unsigned char> map;
    std::uint64_t badRecord;
  };
  std::vector<unsigned char> colourZero = f.made.bytes;
  // Byte 3 * 5 + 4 = 19 is the colour of the fourth record, whose position still names a pixel, so
  // only the colour can fail it.
  colourZero[3 * kRecordSize + 4] = 0;
  std::vector<unsigned char> trailing = f.made.bytes;
  trailing.push_back(7);  // a last record of position 7 and stored colour 0
  std::vector<unsigned char> beforeStart = f.made.bytes;
  for (int i = 0; i < 4; ++i)
    beforeStart[2 * kRecordSize + static_cast<std::size_t>(i)] = 1 - (i == 0);
  const Case cases[] = {
      {"every record three bytes on", shifted(f.made.bytes, 3), firstOffRun(f.made, 3)},
      {"stored colour 0", colourZero, 4},
      {"a trailing byte", trailing, f.made.summary.records + 1},
      {"a target before the file", beforeStart, 3},
  };
  for (const Case& c : cases) {
    const MapCheck check = checkPixelMap(f.file, f.sprites, c.map);
    EXPECT_FALSE(check.fits()) << c.what;
    ASSERT_TRUE(check.bad) << c.what;
    EXPECT_EQ(check.bad->number, c.badRecord) << c.what;
  }
}

TEST(PixelMapCheck, IgnoresWhatHuevox2Ignores) {
  Fixture f;
  std::vector<unsigned char> map = {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0};  // 0 and -1
  map.insert(map.end(), f.made.bytes.begin(), f.made.bytes.end());
  map.insert(map.end(), {0, 0});  // a short tail that reads as position 0
  const MapCheck check = checkPixelMap(f.file, f.sprites, map);
  EXPECT_TRUE(check.fits());
  // The two-byte tail is padded to a record of position 0 and skipped too, but `ignored` counts
  // whole records only, hence 2 and not 3.
  EXPECT_EQ(check.ignored, 2u);
  EXPECT_EQ(check.records, f.made.summary.records);
}

TEST(PixelMapCheck, AMapOfOtherSpritesDoesNotFit) {
  Fixture f;
  // An archive whose player sprites are other pictures: its map, shifted
  // onto the demo archive's PLAYA1, lands in PLAYA1's column table.
  testing::TestWad wad;
  SpriteImage small;
  small.width = 1;
  small.height = 2;
  small.pixels = {112, 113};
  wad.add("PLAYA1", encodePicture(small, 0, 0));
  const std::vector<unsigned char> other = wad.build();
  const MadeMap otherMap = makePixelMap(other, findPlayerSprites(other));
  ASSERT_EQ(otherMap.summary.records, 2u);
  const MapCheck check = checkPixelMap(f.file, f.sprites, otherMap.bytes);
  ASSERT_TRUE(check.bad);
  EXPECT_EQ(check.bad->number, 1u);
  // The small picture has an 8-byte header, one 4-byte column offset and 3 bytes before its first
  // pixel, so that pixel is byte 16 of its lump, counted from 1. The position is relative to the
  // anchor, so it names the same place in the demo archive's PLAYA1.
  EXPECT_EQ(check.bad->target, f.made.summary.anchorOffset + 8 + 4 + 3 + 1);

  const MapCheck none =
      checkPixelMap(other, findPlayerSprites(other), std::vector<unsigned char>{});
  EXPECT_TRUE(none.fits());  // an empty map fits anything with a PLAYA1
  // Without an anchor the check returns before it reads a record, so `bad` stays empty and
  // anchorFound alone makes fits() false.
  const MapCheck noAnchor = checkPixelMap(std::vector<unsigned char>(12, 0), {}, f.made.bytes);
  EXPECT_FALSE(noAnchor.anchorFound);
  EXPECT_FALSE(noAnchor.fits());
}

}  // namespace
}  // namespace huevox::mapper
