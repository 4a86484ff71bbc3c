#include "mapper/shared/input_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "mapper/engine/demo_wad.h"
#include "mapper/pictures/sprite_sheet.h"
#include "test_support.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

using testing::TestWad;

SpriteImage picture(std::string name, std::vector<int> pixels) {
  SpriteImage image;
  image.name = std::move(name);
  image.width = 2;
  image.height = static_cast<int>(pixels.size()) / 2;
  image.pixels = std::move(pixels);
  return image;
}

struct Lump {
  std::int64_t offset;
  std::int64_t size;
};

// An archive whose player sprites lie in two groups far apart, with lumps
// that no command reads between and after them, and a sprite's entry that
// claims more bytes than the file holds, which no command takes.
struct Fixture {
  std::vector<unsigned char> file;
  std::vector<Lump> read;     // the lumps the image must hold
  std::vector<Lump> notRead;  // the lumps it must leave 0
};

Fixture spreadArchive() {
  Fixture f;
  TestWad wad(40);
  const auto add = [&](const std::string& name, const std::vector<unsigned char>& data,
                       std::vector<Lump>& into) {
    into.push_back({wad.add(name, data), static_cast<std::int64_t>(data.size())});
  };
  add("FILLER", std::vector<unsigned char>(300'000, 0xAB), f.notRead);
  add("PLAYA1", encodePicture(picture("PLAYA1", {112, 5, 6, 130}), 0, 0), f.read);
  add("PLAYB1", encodePicture(picture("PLAYB1", {7, 8}), 0, 0), f.read);
  add("FAR", std::vector<unsigned char>(200'000, 0xCD), f.notRead);
  std::vector<unsigned char> palette(768 * 2);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<unsigned char>(i);
  add("PLAYPAL", palette, f.read);
  add("PLAYC1", encodePicture(picture("PLAYC1", {1, 2, 3, 4}), 0, 0), f.read);
  add("TAIL", std::vector<unsigned char>(100'000, 0xEF), f.notRead);
  wad.alias("PLAYZ0", f.read.back().offset, 2'000'000);
  f.file = wad.build();
  return f;
}

TEST(ArchiveLumps, ReadsTheDirectoryThePaletteAndThePlayerSpritesOnly) {
  huevox::testing::ScopedTempDir dir;
  const Fixture f = spreadArchive();
  huevox::testing::writeFile("doom2.wad", f.file);
  for (const bool asReader : {true, false}) {
    SCOPED_TRACE(asReader);
    FileImage image;
    ASSERT_TRUE(readArchiveLumps("doom2.wad", asReader, image));
    const std::span<const unsigned char> bytes = image.bytes();
    ASSERT_EQ(bytes.size(), f.file.size());
    const auto same = [&](std::int64_t from, std::int64_t count) {
      return std::equal(bytes.begin() + from, bytes.begin() + from + count, f.file.begin() + from);
    };
    EXPECT_TRUE(same(0, 12)) << "the header";
    const auto directory = static_cast<std::int64_t>(f.file.size()) - 16 * 8;
    EXPECT_TRUE(same(directory, 16 * 8)) << "the directory";
    for (const Lump& lump : f.read) EXPECT_TRUE(same(lump.offset, lump.size)) << lump.offset;
    for (const Lump& lump : f.notRead) {
      EXPECT_TRUE(std::all_of(bytes.begin() + lump.offset, bytes.begin() + lump.offset + lump.size,
                              [](unsigned char b) { return b == 0; }))
          << lump.offset;
    }
    // What the commands find in the image is what they find in the file.
    const std::vector<PlayerSprite> sprites = findPlayerSprites(bytes);
    ASSERT_EQ(sprites.size(), 3u);
    for (const PlayerSprite& sprite : sprites) {
      EXPECT_EQ(spriteImage(bytes, sprite).pixels, spriteImage(f.file, sprite).pixels)
          << sprite.name;
    }
    EXPECT_EQ(findPalette(bytes, readDirectory(bytes)), findPalette(f.file, readDirectory(f.file)));
  }
}

TEST(ArchiveLumps, AFileWithoutADirectoryIsReadAsFarAsItGoes) {
  huevox::testing::ScopedTempDir dir;
  const std::vector<std::vector<unsigned char>> files = {
      {},
      {'I', 'W', 'A', 'D', 1},
      {'I', 'W', 'A', 'D', 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 9, 9},  // a directory past the end
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.size());
    huevox::testing::writeFile("doom2.wad", file);
    FileImage image;
    ASSERT_TRUE(readArchiveLumps("doom2.wad", true, image));
    EXPECT_EQ(image.bytes().size(), file.size());
    EXPECT_TRUE(readDirectory(image.bytes()).empty());
  }
  FileImage image;
  EXPECT_FALSE(readArchiveLumps("missing.wad", true, image));
}

}  // namespace
}  // namespace huevox::mapper
