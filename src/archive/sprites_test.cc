// The archive reader: the picture format (columns, posts, tall posts, the
// pictures that are none), the directory, which lumps make the player
// sprites, and the set of bytes a pixel map may target.
#include "archive/sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_wad.h"

namespace huevox {
namespace {

using mapper::testing::TestWad;
using Bytes = std::vector<unsigned char>;

// A post as the file holds it: the top byte as written, and its pixels.
struct Post {
  int top;
  Bytes pixels;
};
using Column = std::vector<Post>;

void put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<unsigned char>(value & 0xFF);
  bytes[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A picture lump: the header, the column offsets, then each column's posts
// (top, length, padding, pixels, padding) ended by FFh, in column order.
Bytes picture(int height, const std::vector<Column>& columns, int left = 0, int top = 0) {
  const int width = static_cast<int>(columns.size());
  Bytes bytes(8 + 4 * columns.size(), 0);
  put16(bytes, 0, width);
  put16(bytes, 2, height);
  put16(bytes, 4, left);
  put16(bytes, 6, top);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    put32(bytes, 8 + 4 * c, static_cast<std::uint32_t>(bytes.size()));
    for (const Post& post : columns[c]) {
      bytes.push_back(static_cast<unsigned char>(post.top));
      bytes.push_back(static_cast<unsigned char>(post.pixels.size()));
      bytes.push_back(0x55);
      bytes.insert(bytes.end(), post.pixels.begin(), post.pixels.end());
      bytes.push_back(0x55);
    }
    bytes.push_back(0xFF);
  }
  return bytes;
}

// The same with column `c`'s offset set to `offset`.
Bytes withColumnOffset(Bytes bytes, int c, std::uint32_t offset) {
  put32(bytes, 8 + 4 * static_cast<std::size_t>(c), offset);
  return bytes;
}

// The length byte of the first post of a one-column picture.
Bytes lengthOfFirstPost(Bytes bytes, unsigned char length) {
  bytes[13] = length;
  return bytes;
}

Bytes without(Bytes bytes, std::size_t last) {
  bytes.resize(bytes.size() - last);
  return bytes;
}

// A read post: column, the row it starts on, its first pixel's offset in
// the lump, its length.
struct Seen {
  int column, row, at, length;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{column " << s.column << ", row " << s.row << ", at " << s.at << ", " << s.length
      << " pixels}";
}

struct PictureCase {
  std::string what;
  Bytes lump;
  bool readable = true;
  std::vector<Seen> posts{};
};

// Offsets in these lumps: the header is 8 bytes, then 4 per column; a
// post's pixels begin 3 bytes after its top byte.
TEST(Picture, TableOfPictures) {
  const Bytes two = {1, 2};
  const PictureCase cases[] = {
      {"one post", picture(8, {{{2, {7, 8, 9}}}}), true, {{0, 2, 15, 3}}},
      {"two posts with a gap between",
       picture(20, {{{0, two}, {10, two}}}),
       true,
       {{0, 0, 15, 2}, {0, 10, 21, 2}}},
      {"posts of each column",
       picture(4, {{{0, two}}, {{1, two}}}),
       true,
       {{0, 0, 19, 2}, {1, 1, 26, 2}}},
      {"an empty column", picture(4, {{}, {{3, two}}}), true, {{1, 3, 20, 2}}},
      {"no post at all", picture(4, {{}, {}}), true, {}},
      {"a post of no pixels is no post, and the next one reads on",
       picture(9, {{{1, {}}, {5, two}}}),
       true,
       {{0, 5, 19, 2}}},
      // Tall posts: a top that is not below the previous post's starts
      // that many rows below the previous post's top.
      {"a tall post continues from the one before",
       picture(300, {{{200, two}, {50, two}}}),
       true,
       {{0, 200, 15, 2}, {0, 250, 21, 2}}},
      {"a top equal to the one before is tall too",
       picture(300, {{{100, two}, {100, two}}}),
       true,
       {{0, 100, 15, 2}, {0, 200, 21, 2}}},
      {"a chain of tall posts adds up",
       picture(600, {{{254, two}, {254, two}, {3, two}}}),
       true,
       {{0, 254, 15, 2}, {0, 508, 21, 2}, {0, 511, 27, 2}}},
      {"a top below the one before is the row itself",
       picture(300, {{{100, two}, {150, two}}}),
       true,
       {{0, 100, 15, 2}, {0, 150, 21, 2}}},
      {"each column starts afresh",
       picture(300, {{{200, two}}, {{50, two}}}),
       true,
       {{0, 200, 19, 2}, {1, 50, 26, 2}}},
      {"posts in file order, whatever the column order",
       withColumnOffset(withColumnOffset(picture(4, {{{0, {1}}}, {{2, {2}}}}), 0, 22), 1, 16),
       true,
       {{1, 0, 19, 1}, {0, 2, 25, 1}}},
      {"a column that shares another's bytes adds no post",
       withColumnOffset(picture(4, {{{0, two}}, {{1, two}}}), 1, 16),
       true,
       {{0, 0, 19, 2}}},
      {"a post that runs past the lump", without(picture(4, {{{0, {1, 2, 3}}}}), 2), false},
      {"a post longer than the lump", lengthOfFirstPost(picture(4, {{{0, {1, 2, 3}}}}), 9), false},
      {"a column with no FFh at its end", without(picture(4, {{{0, two}}}), 1), false},
      // Its bytes would read as a post of no pixels, then FFh.
      {"a column that starts in the offset table", withColumnOffset(picture(4, {{}}), 0, 8), false},
      {"a column that starts past the lump", withColumnOffset(picture(4, {{}}), 0, 13), false},
      {"no width", picture(4, {}), false},
      {"no height", picture(0, {{}}), false},
      {"offsets table past the lump", without(picture(4, {{}, {}}), 6), false},
      {"shorter than a header", Bytes{1, 0, 1, 0, 0, 0, 0}, false},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerSprite sprite;
    ASSERT_EQ(readPicture(c.lump, 0, sprite), c.readable);
    if (!c.readable) continue;
    std::vector<Seen> seen;
    for (const SpritePost& post : sprite.posts) {
      seen.push_back({post.column, post.top, static_cast<int>(post.pixelOffset), post.length});
    }
    EXPECT_EQ(seen, c.posts);
  }
}

TEST(Picture, HeaderAndPlaceInTheFile) {
  PlayerSprite sprite;
  const Bytes lump = picture(57, {{}, {{4, {9}}}, {}}, -21, 300);
  ASSERT_TRUE(readPicture(lump, 1000, sprite));
  EXPECT_EQ(sprite.width, 3);
  EXPECT_EQ(sprite.height, 57);
  EXPECT_EQ(sprite.leftOffset, -21);
  EXPECT_EQ(sprite.topOffset, 300);
  EXPECT_EQ(sprite.offset, 1000);
  EXPECT_EQ(sprite.size, static_cast<std::int64_t>(lump.size()));
  ASSERT_EQ(sprite.posts.size(), 1u);
  EXPECT_EQ(sprite.posts[0].pixelOffset, 1000 + 20 + 1 + 3) << "counted from the file's start";
}

// Hostile pictures: many columns that start inside one long chain of posts
// would walk it again and again; such a picture is refused. Columns that
// all share one start are walked once and read.
TEST(Picture, ColumnsInsideOneLongChainAreRefused) {
  constexpr int kWidth = 60;
  std::vector<Column> columns(kWidth);
  columns[0] = Column(kWidth, Post{0, {}});
  const Bytes lump = picture(4, columns);
  const std::uint32_t chain = 8 + 4 * kWidth;
  Bytes inside = lump, shared = lump;
  for (int c = 1; c < kWidth; ++c) {
    inside = withColumnOffset(inside, c, chain + 4 * static_cast<std::uint32_t>(c));
    shared = withColumnOffset(shared, c, chain);
  }
  PlayerSprite sprite;
  EXPECT_FALSE(readPicture(inside, 0, sprite));
  EXPECT_TRUE(readPicture(shared, 0, sprite));
}

TEST(Directory, EntriesAsTheFileHoldsThem) {
  TestWad wad(3);
  wad.add("PLAYA1", Bytes(5, 1));
  wad.add("LONGNAME", Bytes(2, 2));
  wad.alias("OUTSIDE", 1 << 20, 7);
  const Bytes file = wad.build();
  const std::vector<WadLump> lumps = readDirectory(file);
  ASSERT_EQ(lumps.size(), 3u);
  EXPECT_EQ(lumps[0].name, "PLAYA1");
  EXPECT_EQ(lumps[0].offset, 15);
  EXPECT_EQ(lumps[0].size, 5);
  EXPECT_EQ(lumps[1].name, "LONGNAME") << "eight letters, no NUL after them";
  EXPECT_EQ(lumps[1].offset, 20);
  EXPECT_EQ(lumps[2].offset, 1 << 20) << "kept as it stands";

  Bytes cut = file;
  cut.resize(cut.size() - 1);
  EXPECT_EQ(readDirectory(cut).size(), 2u) << "only whole entries in the file";
  Bytes none = file;
  put32(none, 4, 0);
  EXPECT_TRUE(readDirectory(none).empty());
  put32(none, 4, 0xFFFFFFFF);
  EXPECT_TRUE(readDirectory(none).empty()) << "a negative count";
  Bytes away = file;
  put32(away, 8, 0x80000000u);
  EXPECT_TRUE(readDirectory(away).empty()) << "a negative offset";
  EXPECT_TRUE(readDirectory(Bytes(11, 0)).empty());
}

TEST(SpriteSet, NamesOfPlayerSprites) {
  for (const char* name : {"PLAYA1", "PLAYN0", "PLAY", "PLAYPALS"}) {
    EXPECT_TRUE(isPlayerSpriteName(name)) << name;
  }
  for (const char* name : {"PLAYPAL", "PLA", "", "play", "TROOA1", "XPLAYA1"}) {
    EXPECT_FALSE(isPlayerSpriteName(name)) << name;
  }
}

// Which lumps make the player sprites: in directory order, with their data
// inside the file, readable as pictures.
TEST(SpriteSet, PlayerSpritesOfADirectory) {
  const Bytes one = picture(2, {{{0, {5}}}});
  TestWad wad(4);
  wad.add("PLAYPAL", Bytes(768, 0));
  const auto b = wad.add("PLAYB1", one);
  wad.add("TROOA1", one);
  const auto a = wad.add("PLAYA1", picture(2, {{{1, {6}}}}));
  wad.add("PLAYC1", Bytes{1, 2, 3});  // no picture
  wad.add("PLAYD1", Bytes{});
  wad.alias("PLAYE1", b, static_cast<std::int64_t>(one.size()));  // the same data
  wad.alias("PLAYF1", 1 << 20, 40);                               // outside the file
  wad.alias("PLAYG1", -5, 40);
  // One byte past the end of the file (with its own directory entry).
  const auto fileSize = static_cast<std::int64_t>(wad.build().size()) + 16;
  wad.alias("PLAYH1", b, fileSize - b + 1);
  const Bytes file = wad.build();

  const std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].name, "PLAYB1");
  EXPECT_EQ(sprites[0].offset, b);
  EXPECT_FALSE(sprites[0].sharesData);
  EXPECT_EQ(sprites[1].name, "PLAYA1");
  EXPECT_EQ(sprites[1].offset, a);
  ASSERT_EQ(sprites[1].posts.size(), 1u);
  EXPECT_EQ(sprites[1].posts[0].pixelOffset, a + 15);
  EXPECT_EQ(sprites[2].name, "PLAYE1");
  EXPECT_TRUE(sprites[2].sharesData);

  // Read piece by piece, the same; a lump that cannot be read is left out
  // (any read that takes in PLAYA1's data fails).
  const auto pieces = [&](std::int64_t offset, std::size_t size, Bytes& bytes) {
    if (offset <= a && a < offset + static_cast<std::int64_t>(size)) return false;
    bytes.assign(file.begin() + offset, file.begin() + offset + static_cast<std::int64_t>(size));
    return true;
  };
  const std::vector<PlayerSprite> read =
      findPlayerSprites(static_cast<std::int64_t>(file.size()), pieces);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "PLAYB1");
  EXPECT_EQ(read[1].name, "PLAYE1");

  Bytes beyond = file;
  put32(beyond, 8, static_cast<std::uint32_t>(file.size()));
  EXPECT_TRUE(findPlayerSprites(beyond).empty()) << "a directory past the end";
}

TEST(SpriteSet, HoldsEachRunAndTheBytesBesideIt) {
  TestWad wad(2);
  const auto a = wad.add("PLAYA1", picture(9, {{{0, {1, 2}}, {5, {3}}}}));
  wad.add("FILLER", Bytes(300, 0));
  const auto b = wad.add("PLAYB1", picture(9, {{{0, {4, 5, 6}}}}));
  const Bytes file = wad.build();
  const SpritePixelSet set(findPlayerSprites(file));

  // PLAYA1's runs: pixels at +15, +16 and +21; PLAYB1's at +15 to +17.
  const std::vector<std::int64_t> expected = {a + 14, a + 15, a + 16, a + 17, a + 20, a + 21,
                                              a + 22, b + 14, b + 15, b + 16, b + 17, b + 18};
  EXPECT_EQ(set.first(), a + 14);
  std::vector<std::int64_t> held;
  for (std::int64_t at = 0; at < static_cast<std::int64_t>(file.size()) + 200; ++at) {
    if (set.contains(at)) held.push_back(at);
  }
  EXPECT_EQ(held, expected);

  const SpritePixelSet empty(std::vector<PlayerSprite>{});
  EXPECT_FALSE(empty.contains(0));
  EXPECT_FALSE(empty.contains(14));
}

TEST(SpriteSet, RunsAcrossWordsOfTheSet) {
  // A run of 130 pixels: bits over three 64-bit words, and nothing after.
  const Bytes pixels(130, 7);
  TestWad wad(1);
  const auto at = wad.add("PLAYA1", picture(200, {{{0, pixels}}}));
  const SpritePixelSet set(findPlayerSprites(wad.build()));
  for (std::int64_t offset = at + 14; offset <= at + 15 + 130; ++offset) {
    ASSERT_TRUE(set.contains(offset)) << offset;
  }
  EXPECT_FALSE(set.contains(at + 13));
  EXPECT_FALSE(set.contains(at + 15 + 131));
}

}  // namespace
}  // namespace huevox
