/*
 * Tests the PNG writer and the sprite pictures mostly by round trip: what was encoded is decoded
 * again and compared with what went in. PNGs are read back by stb_image, so a mistake in the
 * writer cannot cancel itself out in a matching reader. The sprite tests draw on a demo archive
 * built in memory, or on small images made by hand where exact positions or bytes are expected.
 */
#include "mapper/pictures/sprite_sheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "mapper/engine/demo_wad.h"
#include "mapper/pictures/png_writer.h"
#include "same_bytes.h"

// The decoder of the same collection, a separate reader of its own.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace huevox::mapper {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

// Decodes a PNG in memory to RGBA; empty where it is not a PNG.
Decoded decodePng(const std::vector<unsigned char>& png) {
  Decoded out;
  int channels = 0;
  // The last argument asks for four channels whatever the file holds, so indexed and RGBA pictures
  // come back in the same form; `channels` receives the file's own count and is not used.
  unsigned char* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()),
                                                &out.width, &out.height, &channels, 4);
  // Width and height go back to 0 here, so a failed decode fails the size checks of the callers.
  if (pixels == nullptr) return {};
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height * 4);
  // stb_image allocated the pixels, so they are released through it once they have been copied.
  stbi_image_free(pixels);
  return out;
}

TEST(PngWriter, EveryPixelAndItsAlphaReadsBack) {
  const int width = 37, height = 11;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  // Alpha varies like the other channels, so losing it would show. A row is 148 bytes, and a byte
  // differs from the one above it by 97 or 98 (mod 256), so no row repeats its neighbour.
  for (std::size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = static_cast<unsigned char>((i * 151 + i / 7) & 0xFF);
  std::vector<unsigned char> png;
  std::string error;
  ASSERT_TRUE(encodePng(rgba, width, height, png, error)) << error;
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
  const Decoded decoded = decodePng(png);
  EXPECT_EQ(decoded.width, width);
  EXPECT_EQ(decoded.height, height);
  EXPECT_EQ(decoded.rgba, rgba);
}

// A picture of at most 256 colours (as every sheet and chart is) is written
// indexed, its runs and repeated rows packed; one of more colours as RGBA.
TEST(PngWriter, FewColoursIndexedManyAsRgbaEachReadsBack) {
  struct Case {
    const char* what;
    int width, height;
    std::function<std::uint32_t(int x, int y)> colour;  // RGBA, R highest
    // The colour type expected in the PNG's header: 3 for indexed, 6 for RGBA.
    int colourType;
  };
  // The sizes sit at the limits of the packing. 700 x 3 in one colour gives rows of 701 bytes with
  // the filter byte, 2103 zeros in all: one literal, eight matches of 258 and one of 38. A row of
  // 33001 bytes lies beyond deflate's reach of 32768, which leaves only runs. 256 colours still
  // fit a palette, and 257 are the first that do not.
  const Case cases[] = {
      {"one colour, runs longer than a match", 700, 3, [](int, int) { return 0x10203040u; }, 3},
      {"rows that repeat the one above", 50, 40,
       [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y / 10) % 5) << 8 | 0xFF; },
       3},
      {"256 colours, some see-through", 64, 4,
       [](int x, int y) {
         // Counts the 64 x 4 pixels from 0 to 255 and goes into red, so each pixel has a colour of
         // its own; every third one has alpha 0.
         const auto i = static_cast<std::uint32_t>(y * 64 + x);
         return i << 24 | (255 - i) << 16 | (i * 3 & 0xFF) << 8 | (i % 3 == 0 ? 0 : 255);
       },
       3},
      {"rows too wide to match the one above", 33000, 2, [](int x, int) { return x < 5 ? 1u : 2u; },
       3},
      {"257 colours", 257, 2, [](int x, int) { return static_cast<std::uint32_t>(x) << 8 | 0xFF; },
       6},
      {"one pixel", 1, 1, [](int, int) { return 0xFFFFFFFFu; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> rgba;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t colour = c.colour(x, y);
        // Highest byte first, which puts R, G, B and A in the order encodePng takes them.
        for (int shift : {24, 16, 8, 0})
          rgba.push_back(static_cast<unsigned char>(colour >> shift));
      }
    }
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(encodePng(rgba, c.width, c.height, png, error)) << error;
    // Signature 8, chunk length 4, type 4, width 4, height 4 and bit depth 1 make 25 bytes, so the
    // colour type is at index 25.
    ASSERT_GT(png.size(), 25u);
    EXPECT_EQ(png[25], c.colourType);  // in the header, after the signature and the size
    EXPECT_TRUE(isOurPicture(png));
    const Decoded decoded = decodePng(png);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_TRUE(decoded.rgba == rgba);
  }
}

TEST(PngWriter, RefusesPicturesItCannotDraw) {
  struct Case {
    int width, height;
    std::size_t bytes;
    const char* error;
  };
  // A side of zero is refused even though the byte count, 0, agrees with it; 2 x 2 needs 16 bytes
  // and gets one too few.
  const Case cases[] = {
      {0, 5, 0, "nothing to draw"},
      {5, 0, 0, "nothing to draw"},
      {2, 2, 15, "nothing to draw"},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> png{1, 2, 3};
    std::string error;
    EXPECT_FALSE(encodePng(std::vector<unsigned char>(c.bytes), c.width, c.height, png, error))
        << c.width << "x" << c.height;
    EXPECT_EQ(error, c.error);
  }
}

TEST(SpriteSheet, EncodedPicturesReadBackPixelForPixel) {
  for (const SpriteImage& frame : demoFrames()) {
    // The offsets are unlike each other and one is negative, so swapping them or losing the sign
    // would show.
    const std::vector<unsigned char> lump = encodePicture(frame, 3, -2);
    PlayerSprite sprite;
    ASSERT_TRUE(readPicture(lump, 0, sprite)) << frame.name;
    EXPECT_EQ(sprite.leftOffset, 3);
    EXPECT_EQ(sprite.topOffset, -2);
    // The lump stands in for the whole file: it was read at offset 0, so the posts' pixel offsets
    // count from its start. Transparent pixels are compared too, as -1.
    const SpriteImage back = spriteImage(lump, sprite);
    EXPECT_PRED_FORMAT2(huevox::testing::SameBytes, back.pixels, frame.pixels) << frame.name;
  }
}

TEST(SpriteSheet, LaysFramesOutInAGridInTheOrderGiven) {
  std::vector<SpriteImage> images(5);
  for (std::size_t i = 0; i < images.size(); ++i) {
    images[i].name = "F" + std::to_string(i);
    // Widths grow from 1 to 5 while heights shrink from 10 to 6, so the cell must take its width
    // from the last image and its height from the first.
    images[i].width = static_cast<int>(i) + 1;
    images[i].height = 10 - static_cast<int>(i);
  }
  const SheetLayout layout = layoutSheet(images, 2);
  EXPECT_EQ(layout.columns, 2);
  EXPECT_EQ(layout.rows, 3);
  EXPECT_EQ(layout.cellWidth, 5 + kSheetGap);
  EXPECT_EQ(layout.cellHeight, 10 + kSheetGap);
  EXPECT_EQ(layout.width, 2 * layout.cellWidth);
  EXPECT_EQ(layout.height, 3 * layout.cellHeight);
  ASSERT_EQ(layout.frames.size(), 5u);
  EXPECT_EQ(layout.frames[3].name, "F3");
  // Frame 3 of two columns is in column 1, row 1: x = 7 + 1 = 8, y = 12 + 1 = 13.
  EXPECT_EQ(layout.frames[3].x, layout.cellWidth + kSheetGap / 2);
  EXPECT_EQ(layout.frames[3].y, layout.cellHeight + kSheetGap / 2);
  // More columns than images are cut down to the number of images.
  EXPECT_EQ(layoutSheet(images, 50).columns, 5);
}

TEST(SpriteSheet, ThePngHoldsThePaletteColoursOfThePixels) {
  const std::vector<unsigned char> wad = makeDemoWad();
  const auto palette = findPalette(wad, readDirectory(wad));
  ASSERT_TRUE(palette);
  std::vector<SpriteImage> images;
  for (const PlayerSprite& sprite : findPlayerSprites(wad))
    images.push_back(spriteImage(wad, sprite));
  ASSERT_EQ(images.front().name, "PLAYA1");
  const SheetLayout layout = layoutSheet(images, 4);
  std::vector<unsigned char> png;
  std::string error;
  ASSERT_TRUE(
      encodePng(drawSheet(images, layout, *palette), layout.width, layout.height, png, error))
      << error;
  const Decoded decoded = decodePng(png);
  ASSERT_EQ(decoded.width, layout.width);
  ASSERT_EQ(decoded.height, layout.height);
  const auto at = [&](int x, int y) {
    return &decoded.rgba[(static_cast<std::size_t>(y) * decoded.width + x) * 4];
  };
  // A pixel of PLAYA1's chest (suit green) and the corner, where nothing draws.
  const SheetFrame& frame = layout.frames.front();
  const int index = images.front().at(10, 20);
  // Asserted rather than expected, because a transparent -1 would index outside the palette below.
  ASSERT_GE(index, 112);
  ASSERT_LE(index, 127);
  const unsigned char* pixel = at(frame.x + 10, frame.y + 20);
  EXPECT_EQ(pixel[0], (*palette)[static_cast<std::size_t>(index)][0]);
  EXPECT_EQ(pixel[1], (*palette)[static_cast<std::size_t>(index)][1]);
  EXPECT_EQ(pixel[2], (*palette)[static_cast<std::size_t>(index)][2]);
  EXPECT_EQ(pixel[3], 255);
  // The first frame starts at (1, 1), so the corner lies in the gap whatever the picture holds.
  EXPECT_EQ(at(0, 0)[3], 0);
}

TEST(SpriteSheet, TerminalPictureUsesHalfBlocks) {
  SpriteImage image;
  image.width = 3;
  image.height = 2;
  // The upper row is 1, 2, blank and the lower one 3, blank, blank. Column 0 needs both colours,
  // column 1 only a foreground, and column 2 is cut off as a trailing blank.
  image.pixels = {1, 2, -1, 3, -1, -1};
  Palette palette{};
  palette[1] = {10, 20, 30};
  palette[2] = {40, 50, 60};
  palette[3] = {70, 80, 90};
  EXPECT_EQ(colourTextBytes(terminalPicture(image, palette)),
            "\x1b[38;2;10;20;30m\x1b[48;2;70;80;90m\u2580"
            "\x1b[0m\x1b[38;2;40;50;60m\u2580"
            "\x1b[0m\n");
  // Blanks stand only between drawn cells, never at the end of a line.
  image.pixels = {-1, 1, -1, -1, -1, -1};
  // The blank before the drawn cell stays, as a space without colours, or the cell would move to
  // the left.
  EXPECT_EQ(colourTextBytes(terminalPicture(image, palette)),
            "\x1b[0m \x1b[0m\x1b[38;2;10;20;30m\u2580\x1b[0m\n");
  // A picture with nothing drawn still gives its line.
  image.pixels.assign(6, -1);
  EXPECT_EQ(colourTextBytes(terminalPicture(image, palette)), "\x1b[0m\n");
}

TEST(SpriteSheet, APaletteNeedsAWholePlaypal) {
  const std::vector<unsigned char> wad = makeDemoWad();
  std::vector<WadLump> lumps = readDirectory(wad);
  EXPECT_TRUE(findPalette(wad, lumps));
  for (WadLump& lump : lumps) {
    // One byte less than 256 * 3. Only the directory entry changes and the archive's bytes stay
    // whole, so it is the stated size that makes findPalette refuse.
    if (lump.name == "PLAYPAL") lump.size = 767;
  }
  EXPECT_FALSE(findPalette(wad, lumps));
}

}  // namespace
}  // namespace huevox::mapper
