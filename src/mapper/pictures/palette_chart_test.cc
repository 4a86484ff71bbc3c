/*
 * Checks the palette chart as marks and legend text, as a drawn picture and as coloured terminal
 * text, then the bitmap font by itself. The drawing tests share one made-up palette in which no
 * two colours are equal, so a cell painted with its neighbour's colour shows up. They work out a
 * cell's corner from its index on their own, x from index % 16 and y from index / 16, and compare
 * the pixels found there with the palette.
 */
#include "mapper/pictures/palette_chart.h"

#include <gtest/gtest.h>

#include "mapper/pictures/bitmap_font.h"

namespace huevox::mapper {
namespace {

// Red equals the index, which keeps the 256 colours distinct; green runs the other way and blue
// wraps at 256. Index 112 gives 112, 143, 16, since 112 * 7 = 784 and 784 - 768 = 16: the numbers
// the terminal test looks for.
Palette rampPalette() {
  Palette palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    palette[i] = Rgb{static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                     static_cast<unsigned char>(i * 7)};
  }
  return palette;
}

TEST(PaletteChart, MarksFollowTheCoverages) {
  for (int i = 0; i < 256; ++i) {
    // The inner range is asked first because 112-127 lies within 110-130: 111 and 128 come out as
    // 'P', 112 as 'S'.
    const char expected = i >= 112 && i <= 127 ? 'S' : i >= 110 && i <= 130 ? 'P' : ' ';
    EXPECT_EQ(paletteMark(i), expected) << i;
  }
  EXPECT_EQ(paletteLegend(), "S: Suit recolours 112-127.  S and P: Partial keeps 110-130.");
}

TEST(PaletteChart, EachCellHoldsItsColourAndItsNumber) {
  const Palette palette = rampPalette();
  const PaletteChart chart = drawPaletteChart(palette);
  ASSERT_EQ(chart.width, 16 * kChartCellWidth);
  // Strictly taller than the 16 rows of cells, as the legend needs room below them.
  ASSERT_GT(chart.height, 16 * kChartCellHeight);
  ASSERT_EQ(chart.rgba.size(), static_cast<std::size_t>(chart.width) * chart.height * 4);
  const auto at = [&](int x, int y) {
    return &chart.rgba[(static_cast<std::size_t>(y) * chart.width + x) * 4];
  };
  for (int index = 0; index < 256; ++index) {
    const int x = index % 16 * kChartCellWidth;
    const int y = index / 16 * kChartCellHeight;
    const Rgb& colour = palette[static_cast<std::size_t>(index)];
    int inked = 0, filled = 0;
    // The gutter is left out, so 38 x 28 = 1064 pixels count, and the check below passes with at
    // most 265 of them inked.
    for (int dy = 0; dy < kChartCellHeight - kChartGutter; ++dy) {
      for (int dx = 0; dx < kChartCellWidth - kChartGutter; ++dx) {
        const unsigned char* p = at(x + dx, y + dy);
        if (p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) {
          ++filled;
        } else {
          ++inked;
        }
        EXPECT_EQ(p[3], 255);
      }
    }
    // Mostly the colour; the digits take the rest.
    EXPECT_GT(filled, 3 * inked) << index;
    // No ink at all would mean a number that is missing or drawn in the cell's own colour.
    EXPECT_GT(inked, 0) << index;
  }
}

TEST(PaletteChart, TerminalRowsCarryTheNumbersAndNoTrailingBlanks) {
  const std::string text = colourTextBytes(terminalPaletteChart(rampPalette()));
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  // Sixteen rows of cells and the legend; with nothing framed, no further line follows.
  ASSERT_EQ(lines.size(), 17u);
  // Row 7 starts at 7 * 16 = 112, and its mark takes the first of the four columns. Index 0 has a
  // blank mark and two blanks of padding, hence three spaces before its digit.
  EXPECT_NE(lines[7].find("\x1b[48;2;112;143;16mS112"), std::string::npos);
  // Black on the bright green of 0, white on the dark magenta of 255.
  EXPECT_NE(lines[15].find("\x1b[38;2;255;255;255m\x1b[48;2;255;0;249m 255"), std::string::npos);
  EXPECT_NE(lines[0].find("\x1b[38;2;0;0;0m\x1b[48;2;0;255;0m   0"), std::string::npos);
  for (const std::string& line : lines) EXPECT_NE(line.back(), ' ');
  EXPECT_EQ(lines[16], paletteLegend());
}

TEST(PaletteChart, FramedCellsAndTheirLegendLine) {
  const Palette palette = rampPalette();
  std::vector<bool> framed(256, false);
  framed[176] = framed[3] = true;
  const PaletteChart plain = drawPaletteChart(palette);
  const PaletteChart chart = drawPaletteChart(palette, framed, "FRAMED: RED");
  ASSERT_GT(chart.height, plain.height);  // a line more for what the frame means
  const auto at = [&](int index, int dx, int dy) {
    const int x = index % 16 * kChartCellWidth + dx, y = index / 16 * kChartCellHeight + dy;
    const unsigned char* p = &chart.rgba[(static_cast<std::size_t>(y) * chart.width + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  // The last column and row of a cell's colour, 37 and 27; the gutter takes the two beyond each.
  const int right = kChartCellWidth - kChartGutter - 1,
            bottom = kChartCellHeight - kChartGutter - 1;
  for (int index = 0; index < 256; ++index) {
    const Rgb& colour = palette[static_cast<std::size_t>(index)];
    // The corners and the middle of the bottom edge: the ink where framed.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {right, bottom}, {right / 2, bottom}}) {
      // Unframed cells are held to this too: their digits must stay clear of all three points.
      EXPECT_EQ(at(index, dx, dy) != colour, framed[static_cast<std::size_t>(index)])
          << index << " at " << dx << "," << dy;
    }
  }
  const std::string text = colourTextBytes(terminalPaletteChart(palette, framed, "*: red"));
  EXPECT_NE(text.find("*176"), std::string::npos);
  EXPECT_NE(text.find("*  3"), std::string::npos);
  EXPECT_EQ(text.find("*177"), std::string::npos);
  EXPECT_NE(text.find("*: red\n"), std::string::npos);
}

TEST(BitmapFont, DigitsAreDistinctAndDrawnToScale) {
  for (char a = '0'; a <= '9'; ++a) {
    // Starting at a + 1 takes each pair once; for '9' the inner loop does not run.
    for (char b = static_cast<char>(a + 1); b <= '9'; ++b) {
      bool differ = false;
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) differ |= glyphPixel(a, x, y) != glyphPixel(b, x, y);
      }
      EXPECT_TRUE(differ) << a << " and " << b;
    }
  }
  // Each character advances four font pixels, and the last one's space is dropped: (12 - 1) * 2 =
  // 22. Empty text must give 0, where the same formula would give -2.
  EXPECT_EQ(textWidth("176", 2), (3 * 4 - 1) * 2);
  EXPECT_EQ(textWidth("", 2), 0);

  // "1" at scale 2 in a picture of 8 x 10: its stem is two pixels wide.
  std::vector<unsigned char> rgba(8 * 10 * 4, 0);
  drawText(rgba, 8, 0, 0, "1", 2, {9, 8, 7});
  const auto set = [&](int x, int y) {
    return rgba[(static_cast<std::size_t>(y) * 8 + x) * 4 + 3] == 255;
  };
  // Font column 1 at scale 2 covers x 2 and 3.
  EXPECT_TRUE(set(2, 0) && set(3, 0) && set(2, 1) && set(3, 1));
  EXPECT_FALSE(set(0, 0));
  EXPECT_TRUE(set(0, 8) && set(5, 9));  // the foot, three font pixels wide
  // Past the picture's edge nothing is drawn, and nothing breaks.
  drawText(rgba, 8, 6, 6, "888", 2, {1, 1, 1});
  EXPECT_EQ(rgba.size(), 8u * 10 * 4);
}

}  // namespace
}  // namespace huevox::mapper
