/*
 * Checks the picker's screen from the bytes sent to a terminal up to the finished picture. The
 * first tests build small cell grids by hand and compare the exact escape sequences that turn one
 * grid into the next, or the text that a row holds. The later ones draw whole screens of a demo
 * marine through a shared fixture, at sizes from the smallest allowed upwards, and search the
 * resulting grid for colours and text. What the marine should look like is worked out apart from
 * the screen code, from a painted archive or from the plan's tables.
 */
#include "mapper/pick/pick_screen.h"

#include <gtest/gtest.h>

#include <set>

#include "demo_marine.h"
#include "mapper/paint/as_run.h"

namespace huevox::mapper {
namespace {

TEST(PickScreen, AnUpdateSendsOnlyTheCellsThatChanged) {
  CellGrid shown(3, 4);
  CellGrid wanted = shown;
  // Two equal grids give no bytes at all, not even a colour reset.
  EXPECT_EQ(screenUpdate(shown, wanted, ColourDepth::Full), "");
  wanted.at(1, 1) = Cell{U'\u2580', 0xFF0000, 0x0000FF};
  wanted.at(1, 2) = Cell{U'x', 0xFF0000, 0x0000FF};
  // Grid positions count from 0 and the terminal's from 1, so cell (1, 1) is addressed as 2;2. The
  // x follows directly in the same colours, so it needs neither a move nor a second colour
  // sequence.
  EXPECT_EQ(screenUpdate(shown, wanted, ColourDepth::Full),
            "\x1b[2;2H\x1b[38;2;255;0;0;48;2;0;0;255m\u2580x\x1b[0m");
  // In 256 colours each channel becomes a step from 0 to 5 of the colour cube: pure red is 16 + 36
  // * 5 = 196 and pure blue 16 + 5 = 21.
  EXPECT_EQ(screenUpdate(shown, wanted, ColourDepth::Of256),
            "\x1b[2;2H\x1b[38;5;196;48;5;21m\u2580x\x1b[0m");
  // Back to the terminal's own colours, and a move past a cell that stays.
  CellGrid next = wanted;
  next.at(1, 1) = Cell{};
  next.at(1, 3) = Cell{U'y', 0xFF0000, kOwnColour};
  // The blanked cell is overwritten by a space with no colour set. Column 3 keeps its x, so the
  // cursor jumps to column 4, and as y has no background of its own, only the foreground is sent.
  EXPECT_EQ(screenUpdate(wanted, next, ColourDepth::Full),
            "\x1b[2;2H \x1b[2;4H\x1b[38;2;255;0;0my\x1b[0m");
}

// An empty grid stands for a terminal whose contents are unknown. Everything is then reset and
// erased first, and blank cells need no bytes because the erase has already made them so.
TEST(PickScreen, ANewSizeErasesAndDrawsWhatIsNotBlank) {
  CellGrid wanted(2, 3);
  wanted.at(0, 2) = Cell{U'a'};
  wanted.at(1, 0) = Cell{U'b'};
  // After the last column the cursor is placed again.
  EXPECT_EQ(screenUpdate(CellGrid(), wanted, ColourDepth::Full),
            "\x1b[0m\x1b[2J\x1b[1;3Ha\x1b[2;1Hb\x1b[0m");
}

TEST(PickScreen, TextIsCutAtItsWidth) {
  CellGrid grid(1, 6);
  // The width of 3 counts cells, not bytes: the arrow takes three bytes in UTF-8 but one cell, so
  // a, the arrow and c fit and def is dropped.
  grid.write(0, 1, "a\u2190cdef", 3);
  EXPECT_EQ(grid.rowText(0), " a\u2190c  ");
  // A control character must not reach the terminal as itself, so the escape becomes a question
  // mark. The width of 10 reaches past the grid, and the text ends at its last column.
  grid.write(0, 4, "\x1bxyz", 10);
  EXPECT_EQ(grid.rowText(0), " a\u2190c?x");
}

// The picker is built from the palette of the base, which is initialised before the members here.
// Tests change the picker through apply() and then call draw() again.
struct Scene : DemoMarine {
  MarineFrames marine = frames();
  Picker picker{palette, Coverage::Suit};
  RecolourPlan plan;

  CellGrid draw(PickSize size, std::vector<std::string> warnings = {}) {
    // The scene holds pointers, so the plan is kept in a member that outlives the scene, and it is
    // made anew on each call so that it follows the picker's current choice.
    plan = planOfChoice(picker.choice(), palette);
    const PickScene scene{&picker,
                          &marine,
                          &palette,
                          &plan,
                          "doom2.wad",
                          paintCommandLine(picker.choice()),
                          std::move(warnings)};
    return drawPickScreen(scene, size);
  }
};

// The colours of the marine's half blocks left of the panel.
std::set<std::uint32_t> marineColours(const CellGrid& grid, int width) {
  std::set<std::uint32_t> colours;
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < width; ++column) {
      const Cell& cell = grid.at(row, column);
      // Cells with any other glyph are text or blanks and tell nothing about the marine's pixels.
      if (cell.glyph != U'\u2580' && cell.glyph != U'\u2584') continue;
      colours.insert(cell.foreground);
      // A background left at the terminal's own colour means that the other half of the cell holds
      // no pixel.
      if (cell.background != kOwnColour) colours.insert(cell.background);
    }
  }
  return colours;
}

TEST(PickScreen, TheMarineIsDrawnInThePaintedColours) {
  Scene s;
  std::vector<unsigned char> painted = s.file;
  std::string refusal;
  // The expected colours come from painting a copy of the archive and decoding its first sprite,
  // so a preview that differs from the real paint is caught.
  ASSERT_TRUE(recolourAsRun(planOfChoice(s.picker.choice(), s.palette), s.made.bytes, s.sprites,
                            painted, refusal));
  std::set<std::uint32_t> expected;
  const SpriteImage image = spriteImage(painted, s.sprites.front());
  for (int index : image.pixels) {
    if (index < 0) continue;
    const Rgb& rgb = s.palette[static_cast<std::size_t>(index)];
    // Packed as the cells hold colours, red highest: 255, 64, 0 becomes 0xFF4000.
    expected.insert(static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
  }
  const PickSize smallest = smallestPickScreen(s.marine);
  for (const PickSize size : {smallest, PickSize{25, 80}, PickSize{60, 200}}) {
    const CellGrid grid = s.draw(size);
    // The right-hand 38 columns belong to the panel, which leaves 42 for the marine at 80 columns.
    const std::set<std::uint32_t> drawn = marineColours(grid, size.columns - 38);
    EXPECT_FALSE(drawn.empty()) << size.columns;
    // Only this direction is checked: a marine drawn smaller may lose some of the painted colours,
    // but must not show a new one.
    for (std::uint32_t colour : drawn) EXPECT_TRUE(expected.count(colour)) << std::hex << colour;
  }
}

TEST(PickScreen, TheCommandTheWarningsAndTheKeysStandAtTheFoot) {
  Scene s;
  // At 80 columns the keys take three lines.
  const CellGrid grid = s.draw({25, 80}, {"a warning of paint's"});
  // Of the 25 rows the last three, 22 to 24, hold the keys, the command stands above them in row
  // 21 and the warning above that in row 20.
  EXPECT_EQ(grid.rowText(20).substr(0, 20), "a warning of paint's");
  EXPECT_EQ(grid.rowText(21).substr(0, 34), "huevox2-map paint red --coverage S");
  EXPECT_EQ(grid.rowText(22).rfind("\u2190\u2192 hue  \u2191\u2193", 0), 0u);
  EXPECT_NE(grid.rowText(24).find("Esc q quit"), std::string::npos);
  // The # entry opens empty, after its # prompt.
  s.picker.apply("#");
  const CellGrid typing = s.draw({25, 80});
  EXPECT_EQ(typing.rowText(21).substr(0, 3), "#  ");
  EXPECT_NE(typing.rowText(21).find("#RRGGBB, RRGGBB or a name"), std::string::npos);
}

// Every warning stands on the screen, or a line says how many are left
// out; a screen wide enough for the keys in fewer lines takes fewer rows.
TEST(PickScreen, WarningsLeftOutAreCounted) {
  Scene s;
  const std::vector<std::string> warnings = {"warning: the first", "warning: the second",
                                             "warning: the third"};
  // The fewest rows depend on the width, since the keys wrap, so they are asked for at 80 columns.
  const PickSize smallest{smallestPickScreen(s.marine, 80).rows, 80};
  const CellGrid small = s.draw(smallest, warnings);
  std::string text;
  for (int row = 0; row < small.rows(); ++row) text += small.rowText(row) + "\n";
  EXPECT_NE(text.find("3 warnings not shown"), std::string::npos) << text;
  const CellGrid roomy = s.draw({smallest.rows + 3, 80}, warnings);
  text.clear();
  for (int row = 0; row < roomy.rows(); ++row) text += roomy.rowText(row) + "\n";
  for (const std::string& warning : warnings) EXPECT_NE(text.find(warning), std::string::npos);
  EXPECT_EQ(text.find("not shown"), std::string::npos);
  // One row more than the smallest has room for the first warning and the line that counts the
  // other two.
  const CellGrid between = s.draw({smallest.rows + 1, 80}, warnings);
  text.clear();
  for (int row = 0; row < between.rows(); ++row) text += between.rowText(row) + "\n";
  EXPECT_NE(text.find("warning: the first"), std::string::npos) << text;
  EXPECT_NE(text.find("2 more warnings not shown"), std::string::npos) << text;
  EXPECT_LE(smallestPickScreen(s.marine, 200).rows, smallest.rows);
  EXPECT_TRUE(fitsPickScreen(s.marine, smallest));
  // One row or one column less must fail, which shows that the smallest size is the exact limit.
  EXPECT_FALSE(fitsPickScreen(s.marine, {smallest.rows - 1, smallest.columns}));
  const PickSize narrowest = smallestPickScreen(s.marine);
  EXPECT_TRUE(fitsPickScreen(s.marine, narrowest));
  EXPECT_FALSE(fitsPickScreen(s.marine, {narrowest.rows, narrowest.columns - 1}));
  EXPECT_FALSE(fitsPickScreen(s.marine, {narrowest.rows - 1, narrowest.columns}));
}

// Drawn smaller than its pixels, the marine says so, and a camouflage's two
// colours show in the share of the pixels that each takes in the frame.
TEST(PickScreen, AMarineShownSmallerSaysSoAndMixesItsCamouflage) {
  Scene s;
  s.picker.apply("\t");  // red and orange, pixel by pixel
  const CellGrid grid = s.draw(smallestPickScreen(s.marine));
  std::string text;
  for (int row = 0; row < grid.rows(); ++row) text += grid.rowText(row) + "\n";
  EXPECT_NE(text.find("shown at "), std::string::npos) << text;
  EXPECT_NE(text.find("enlarge the window"), std::string::npos) << text;
  // The pixels of each turn, as the plan colours them.
  const RecolourPlan plan = planOfChoice(s.picker.choice(), s.palette);
  const ShownFrame shown = s.marine.find('A', 1);
  std::set<std::uint32_t> turnColours[2];
  for (std::size_t at = 0; at < shown.frame->turn.size(); ++at) {
    const int turn = shown.frame->turn[at];
    if (turn < 0 || shown.frame->original[at] < 0) continue;
    // The plan's tables are indexed by the pixel's base byte, not by the byte it holds now, and
    // give a palette index.
    const Rgb& rgb = s.palette[plan.bytes[static_cast<std::size_t>(turn)][shown.frame->base[at]]];
    turnColours[turn].insert(static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
  }
  // The drawn pixels, two a cell, by the turn that their colour tells (-1:
  // none, or a colour both turns have).
  const int width = grid.columns() - 38;
  // Each text row holds two pixel rows, so 25 rows of text make 50 here.
  std::vector<std::vector<int>> turns(static_cast<std::size_t>(grid.rows() * 2),
                                      std::vector<int>(static_cast<std::size_t>(width), -1));
  const auto turnOf = [&](std::uint32_t colour) {
    for (int turn = 0; turn < 2; ++turn) {
      if (turnColours[turn].count(colour) && !turnColours[1 - turn].count(colour)) return turn;
    }
    return -1;
  };
  int counts[2] = {0, 0};
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < width; ++column) {
      const Cell& cell = grid.at(row, column);
      const bool upper = cell.glyph == U'\u2580', lower = cell.glyph == U'\u2584';
      if (!upper && !lower) continue;
      // An upper half block carries the top pixel in its foreground and the bottom one in its
      // background. A lower half block has only a bottom pixel, in its foreground.
      const int top = upper ? turnOf(cell.foreground) : -1;
      const int bottom = upper ? (cell.background == kOwnColour ? -1 : turnOf(cell.background))
                               : turnOf(cell.foreground);
      turns[static_cast<std::size_t>(2 * row)][static_cast<std::size_t>(column)] = top;
      turns[static_cast<std::size_t>(2 * row + 1)][static_cast<std::size_t>(column)] = bottom;
      for (int turn : {top, bottom}) {
        if (turn >= 0) ++counts[turn];
      }
    }
  }
  // Too few recognised pixels would make the shares below meaningless.
  ASSERT_GT(counts[0] + counts[1], 20);
  // Each colour needs more than a quarter: of 100 pixels, at least 26.
  EXPECT_GT(counts[0], (counts[0] + counts[1]) / 4) << counts[0] << " " << counts[1];
  EXPECT_GT(counts[1], (counts[0] + counts[1]) / 4) << counts[0] << " " << counts[1];
  // Nowhere a patch of one: each block of 2 x 2 pixels of camouflage
  // holds both colours.
  int blocks = 0, patches = 0;
  // Steps of two keep the blocks apart, and as y is even, each block is two neighbouring cells of
  // one text row.
  for (std::size_t y = 0; y + 1 < turns.size(); y += 2) {
    for (std::size_t x = 0; x + 1 < turns[y].size(); x += 2) {
      const int a = turns[y][x], b = turns[y][x + 1], c = turns[y + 1][x], d = turns[y + 1][x + 1];
      if (a < 0 || b < 0 || c < 0 || d < 0) continue;
      ++blocks;
      if (a == b && b == c && c == d) ++patches;
    }
  }
  // Without a single whole block the check for patches would pass on nothing.
  EXPECT_GT(blocks, 0);
  EXPECT_EQ(patches, 0) << patches << " of " << blocks << " blocks in one colour";
  // At its full size nothing is said.
  const CellGrid large = s.draw({80, 200});
  text.clear();
  for (int row = 0; row < large.rows(); ++row) text += large.rowText(row) + "\n";
  EXPECT_EQ(text.find("shown at "), std::string::npos);
}

TEST(PickScreen, TheSmallestScreenHoldsTheMarineAtHalfItsSize) {
  Scene s;
  const PickSize smallest = smallestPickScreen(s.marine);
  // Half the box width is rounded up, so a box 41 wide needs 21 + 1 + 38 = 60 columns.
  EXPECT_EQ(smallest.columns, (s.marine.boxWidth() + 1) / 2 + 1 + 38);
  const CellGrid grid = s.draw(smallest);
  EXPECT_NE(grid.rowText(grid.rows() - 1).find("quit"), std::string::npos);
}

}  // namespace
}  // namespace huevox::mapper
