#include "mapper/engine/in_game.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>

#include "mapper/pictures/bitmap_font.h"

namespace huevox::mapper {
namespace {

std::vector<WadLump> lumpsNamed(std::vector<std::string> names) {
  std::vector<WadLump> lumps;
  for (std::string& name : names) lumps.push_back({std::move(name), 12, 0});
  return lumps;
}

TEST(InGame, TheLevelAndTheViewerFollowTheArchive) {
  struct Case {
    std::vector<std::string> lumps;
    std::optional<std::string> level;
    int viewer, turn;
  };
  const Case cases[] = {
      {{"PLAYPAL", "MAP01", "THINGS"}, "MAP01", 2, -64},
      {{"E1M1", "THINGS"}, "E1M1", 3, 64},
      {{"E1M1", "MAP01"}, "MAP01", 2, -64},
      {{"MAP02", "E2M1", "map01"}, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    const auto level = inGameLevelOf(lumpsNamed(c.lumps));
    ASSERT_EQ(level.has_value(), c.level.has_value()) << c.lumps.front();
    if (!level) continue;
    EXPECT_EQ(level->level, *c.level);
    EXPECT_EQ(level->viewer, c.viewer);
    EXPECT_EQ(level->viewerTurn, c.turn);
  }
}

TEST(InGame, TheDemoIsTwoPlayersInCoOpInDoomNineteenFormat) {
  for (const InGameLevel& level : {InGameLevel{"MAP01", 2, -64}, InGameLevel{"E1M1", 3, 64}}) {
    const std::vector<unsigned char> demo = makeInGameDemo(level);
    const int tics = inGameDemoTics();
    ASSERT_EQ(demo.size(), 13u + 8u * tics + 1u);
    const std::vector<unsigned char> header(demo.begin(), demo.begin() + 13);
    std::vector<unsigned char> expected = {
        109, 2, 1, 1, 0, 0, 0, 1, static_cast<unsigned char>(level.viewer), 1, 0, 0, 0};
    expected[9 + level.viewer] = 1;
    EXPECT_EQ(header, expected) << level.level;
    EXPECT_EQ(demo.back(), 0x80);

    // Player 1 comes first in each tic; the viewer only turns, once, first.
    int shownTurn = 0, fired = 0, walked = 0;
    for (int tic = 0; tic < tics; ++tic) {
      const unsigned char* shown = &demo[13 + 8 * tic];
      const unsigned char* viewer = shown + 4;
      const auto turn = static_cast<signed char>(viewer[2]);
      EXPECT_EQ(turn, tic == 0 ? level.viewerTurn : 0) << tic;
      EXPECT_EQ(viewer[0] | viewer[1] | viewer[3], 0) << tic;
      EXPECT_EQ(shown[1], 0) << tic;  // never a side step
      shownTurn += static_cast<signed char>(shown[2]);
      fired += shown[3] == 1 ? 1 : 0;
      walked += static_cast<signed char>(shown[0]);
      EXPECT_LE(shown[3], 1) << tic;
    }
    // Round once, then to the viewer and back: facing where it started.
    EXPECT_EQ(shownTurn % 256, 0) << level.level;
    EXPECT_EQ(walked, 0) << level.level;  // forward and back in equal parts
    EXPECT_GT(fired, 0) << level.level;
  }
}

TEST(InGame, TheShownFramesAreEightTurnsFourStepsOfTheWalkAndTwoOfTheShot) {
  const std::vector<ShownFrame> shown = inGameShownFrames();
  std::vector<std::string> labels;
  int previous = 0;
  for (const ShownFrame& frame : shown) {
    labels.push_back(frame.label);
    EXPECT_GT(frame.frame, previous) << frame.label;  // never frame 0, drawn before the level
    EXPECT_LT(frame.frame, inGameDemoTics()) << frame.label;
    previous = frame.frame;
  }
  const std::vector<std::string> expected = {"turn 1", "turn 2", "turn 3", "turn 4", "turn 5",
                                             "turn 6", "turn 7", "turn 8", "walk 1", "walk 2",
                                             "walk 3", "walk 4", "fire 1", "fire 2"};
  EXPECT_EQ(labels, expected);
  // One tic apart for the turns, one run animation frame (4 tics) apart for the walk.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(shown[i].frame - shown[i - 1].frame, 1);
  for (int i = 9; i < 12; ++i) EXPECT_EQ(shown[i].frame - shown[i - 1].frame, 4);
}

TEST(InGame, TheConfigurationCapturesRawFramesToTheNamedFileAndNothingMore) {
  const std::string config = inGameConfig("frames.rgb");
  for (const char* line :
       {"cap_videocommand \"sh -c 'cat > frames.rgb'\"\n",
        "cap_soundcommand \"sh -c 'cat > /dev/null'\"\n", "cap_muxcommand \"true\"\n",
        "cap_fps 35\n", "cap_remove_tempfiles 0\n", "dsda_hide_weapon 1\n",
        "hudadd_demoprogressbar 0\n", "screen_resolution \"640x480\"\n", "render_wipescreen 0\n",
        "show_messages 0\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(std::count(config.begin(), config.end(), '\n'), 10);
}

TEST(InGame, TheContactSheetCutsEachShownFrameToTheMarine) {
  // Frame n is filled with (n, y % 256, x % 256), so every cell pixel says
  // which frame and which place of it was copied.
  const int count = 4;
  std::vector<unsigned char> frames(kFrameBytes * count);
  for (int n = 0; n < count; ++n) {
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        unsigned char* pixel = &frames[kFrameBytes * n + 3 * (std::size_t{640} * y + x)];
        pixel[0] = static_cast<unsigned char>(n);
        pixel[1] = static_cast<unsigned char>(y % 256);
        pixel[2] = static_cast<unsigned char>(x % 256);
      }
    }
  }
  const std::vector<ShownFrame> shown = {{"turn 1", 3}, {"turn 2", 1}, {"walk 1", 2}};
  const ContactSheet sheet = drawContactSheet(frames, shown);
  EXPECT_EQ(sheet.columns, 2);
  EXPECT_EQ(sheet.width, 2 * kCropWidth + 4);
  EXPECT_EQ(sheet.height, 2 * kCropHeight + 4);
  ASSERT_EQ(sheet.rgba.size(), std::size_t{4} * sheet.width * sheet.height);
  ASSERT_EQ(sheet.cells.size(), 3u);
  const auto at = [&](int x, int y) {
    const unsigned char* p = &sheet.rgba[4 * (std::size_t(sheet.width) * y + x)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ContactSheet::Cell& cell = sheet.cells[i];
    EXPECT_EQ(cell.label, shown[i].label);
    EXPECT_EQ(cell.frame, shown[i].frame);
    // Places outside the label's ground.
    for (const auto& [dx, dy] :
         {std::pair{0, kCropHeight - 1}, {kCropWidth - 1, kCropHeight - 1}, {117, 25}}) {
      EXPECT_EQ(
          at(cell.x + dx, cell.y + dy),
          (std::vector<int>{shown[i].frame, (kCropTop + dy) % 256, (kCropLeft + dx) % 256, 255}))
          << cell.label << " " << dx << "," << dy;
    }
  }
  EXPECT_EQ(sheet.cells[1].x, kCropWidth + 4);
  EXPECT_EQ(sheet.cells[2].y, kCropHeight + 4);
  // Between cells and where the second row has no cell, nothing is drawn.
  EXPECT_EQ(at(kCropWidth + 1, 0)[3], 0);
  EXPECT_EQ(at(kCropWidth + 10, kCropHeight + 10)[3], 0);
}

TEST(InGame, EachCellCarriesItsLabelInTheBitmapFont) {
  std::vector<unsigned char> frames(kFrameBytes * 3, 90);  // a grey floor
  const std::vector<ShownFrame> shown = {{"turn 1", 0}, {"walk 4", 1}, {"fire 2", 2}};
  const ContactSheet sheet = drawContactSheet(frames, shown);
  const auto at = [&](int x, int y) {
    const unsigned char* p = &sheet.rgba[4 * (std::size_t(sheet.width) * y + x)];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  const std::vector<int> white = {255, 255, 255, 255}, black = {0, 0, 0, 255};
  const std::vector<int> floor = {90, 90, 90, 255};
  const char* const texts[] = {"TURN 1", "WALK 4", "FIRE 2"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ContactSheet::Cell& cell = sheet.cells[i];
    const std::string text = texts[i];
    const int width = textWidth(text, kLabelScale);
    // Each font pixel of each glyph is a kLabelScale square of white where
    // the glyph sets it, of black where it does not.
    int left = cell.x + kLabelMargin;
    for (char c : text) {
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          for (int sy = 0; sy < kLabelScale; ++sy) {
            for (int sx = 0; sx < kLabelScale; ++sx) {
              EXPECT_EQ(
                  at(left + gx * kLabelScale + sx, cell.y + kLabelMargin + gy * kLabelScale + sy),
                  glyphPixel(c, gx, gy) ? white : black)
                  << text << " '" << c << "' " << gx << "," << gy;
            }
          }
        }
      }
      left += (kGlyphWidth + kGlyphGap) * kLabelScale;
    }
    // The ground around the text is black, and the frame begins after it.
    EXPECT_EQ(at(cell.x, cell.y), black);
    EXPECT_EQ(at(cell.x + width + 2 * kLabelMargin - 1, cell.y), black);
    EXPECT_EQ(at(cell.x + width + 2 * kLabelMargin, cell.y), floor);
    EXPECT_EQ(at(cell.x, cell.y + kGlyphHeight * kLabelScale + 2 * kLabelMargin), floor);
  }
}

}  // namespace
}  // namespace huevox::mapper
