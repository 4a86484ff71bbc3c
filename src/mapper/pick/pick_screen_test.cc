#include "mapper/pick/pick_screen.h"

#include <gtest/gtest.h>

#include <set>

#include "mapper/engine/demo_wad.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/paint/as_run.h"

namespace huevox::mapper {
namespace {

TEST(PickScreen, AnUpdateSendsOnlyTheCellsThatChanged) {
  CellGrid shown(3, 4);
  CellGrid wanted = shown;
  EXPECT_EQ(screenUpdate(shown, wanted, ColourDepth::Full), "");
  wanted.at(1, 1) = Cell{U'\u2580', 0xFF0000, 0x0000FF};
  wanted.at(1, 2) = Cell{U'x', 0xFF0000, 0x0000FF};
  EXPECT_EQ(screenUpdate(shown, wanted, ColourDepth::Full),
            "\x1b[2;2H\x1b[38;2;255;0;0;48;2;0;0;255m\u2580x\x1b[0m");
  EXPECT_EQ(screenUpdate(shown, wanted, ColourDepth::Of256),
            "\x1b[2;2H\x1b[38;5;196;48;5;21m\u2580x\x1b[0m");
  // Back to the terminal's own colours, and a move past a cell that stays.
  CellGrid next = wanted;
  next.at(1, 1) = Cell{};
  next.at(1, 3) = Cell{U'y', 0xFF0000, kOwnColour};
  EXPECT_EQ(screenUpdate(wanted, next, ColourDepth::Full),
            "\x1b[2;2H \x1b[2;4H\x1b[38;2;255;0;0my\x1b[0m");
}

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
  grid.write(0, 1, "a\u2190cdef", 3);
  EXPECT_EQ(grid.rowText(0), " a\u2190c  ");
  grid.write(0, 4, "\x1bxyz", 10);
  EXPECT_EQ(grid.rowText(0), " a\u2190c?x");
}

struct Scene {
  std::vector<unsigned char> file = makeDemoWad();
  std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  MadeMap made = makePixelMap(file, sprites);
  Palette palette = demoPalette();
  MarineFrames marine = [&] {
    std::string refusal;
    return *MarineFrames::read(file, sprites, made.bytes, refusal);
  }();
  Picker picker{palette, Coverage::Suit};
  RecolourPlan plan;

  CellGrid draw(PickSize size, std::vector<std::string> warnings = {}) {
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
      if (cell.glyph != U'\u2580' && cell.glyph != U'\u2584') continue;
      colours.insert(cell.foreground);
      if (cell.background != kOwnColour) colours.insert(cell.background);
    }
  }
  return colours;
}

TEST(PickScreen, TheMarineIsDrawnInThePaintedColours) {
  Scene s;
  std::vector<unsigned char> painted = s.file;
  std::string refusal;
  ASSERT_TRUE(recolourAsRun(planOfChoice(s.picker.choice(), s.palette), s.made.bytes, s.sprites,
                            painted, refusal));
  std::set<std::uint32_t> expected;
  const SpriteImage image = spriteImage(painted, s.sprites.front());
  for (int index : image.pixels) {
    if (index < 0) continue;
    const Rgb& rgb = s.palette[static_cast<std::size_t>(index)];
    expected.insert(static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
  }
  const PickSize smallest = smallestPickScreen(s.marine);
  for (const PickSize size : {smallest, PickSize{25, 80}, PickSize{60, 200}}) {
    const CellGrid grid = s.draw(size);
    const std::set<std::uint32_t> drawn = marineColours(grid, size.columns - 38);
    EXPECT_FALSE(drawn.empty()) << size.columns;
    for (std::uint32_t colour : drawn) EXPECT_TRUE(expected.count(colour)) << std::hex << colour;
  }
}

TEST(PickScreen, TheCommandTheWarningsAndTheKeysStandAtTheFoot) {
  Scene s;
  const CellGrid grid = s.draw({25, 80}, {"a warning of paint's"});
  EXPECT_EQ(grid.rowText(21).substr(0, 20), "a warning of paint's");
  EXPECT_EQ(grid.rowText(22).substr(0, 34), "huevox2-map paint red --coverage S");
  EXPECT_EQ(grid.rowText(23).rfind("\u2190\u2192 hue  \u2191\u2193", 0), 0u);
  EXPECT_NE(grid.rowText(24).find("Esc q quit"), std::string::npos);
  s.picker.apply("#");
  const CellGrid typing = s.draw({25, 80});
  EXPECT_EQ(typing.rowText(22).substr(0, 9), "Colour: #");
}

TEST(PickScreen, TheSmallestScreenHoldsTheMarineAtHalfItsSize) {
  Scene s;
  const PickSize smallest = smallestPickScreen(s.marine);
  EXPECT_EQ(smallest.columns, (s.marine.boxWidth() + 1) / 2 + 1 + 38);
  const CellGrid grid = s.draw(smallest);
  EXPECT_NE(grid.rowText(grid.rows() - 1).find("quit"), std::string::npos);
}

}  // namespace
}  // namespace huevox::mapper
