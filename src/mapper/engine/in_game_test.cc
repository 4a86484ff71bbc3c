/*
 * Checks what an engine run is fed and what is made of its frames, without running the engine:
 * lumps, configuration text and pixels are compared with values worked out by hand. Level choice,
 * demo and room belong together, as the demo's turns only come out right from the places and
 * angles that the room gives the players. The sheet and marine tests take made-up frames, buffers
 * of kFrameBytes laid back to back as the capture writes them. Each test builds its own input and
 * shares no state with another.
 */
#include "mapper/engine/in_game.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "mapper/engine/in_game_level.h"
#include "mapper/pictures/bitmap_font.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

// The other two fields are alike in every lump, so only the names and their order can decide the
// level.
std::vector<WadLump> lumpsNamed(std::vector<std::string> names) {
  std::vector<WadLump> lumps;
  for (std::string& name : names) lumps.push_back({std::move(name), 12, 0});
  return lumps;
}

// MAP01 wins even where E1M1 stands first, and "map01" in small letters counts as no level. The
// turn of -64 is a quarter of 256 to the right: from facing east at (0, 96) the viewer comes to
// face south, where player 1 stands at (0, 0).
TEST(InGame, TheLevelAndTheViewerFollowTheArchive) {
  struct Case {
    std::vector<std::string> lumps;
    std::optional<std::string> level;
    int viewer, turn;
  };
  const Case cases[] = {
      {{"PLAYPAL", "MAP01", "THINGS"}, "MAP01", 2, -64},
      {{"E1M1", "THINGS"}, "E1M1", 2, -64},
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
  // The second level has player 4 watching after a left turn, a pairing that the cases above do
  // not have, so the demo must follow the fields it is handed and not fixed values.
  for (const InGameLevel& level : {InGameLevel{"MAP01", 2, -64}, InGameLevel{"E1M1", 3, 64}}) {
    const std::vector<unsigned char> demo = makeInGameDemo(level);
    const int tics = inGameDemoTics();
    // This has to hold before the loop below, which indexes by tic: two players at four bytes make
    // 8 a tic, between the 13 of the header and the end mark.
    ASSERT_EQ(demo.size(), 13u + 8u * tics + 1u);
    const std::vector<unsigned char> header(demo.begin(), demo.begin() + 13);
    // Byte 0 is the version, then come skill, episode and map; byte 7 says no monsters, byte 8
    // through whose eyes the demo is seen, bytes 9 to 12 who is in the game. MAP01 and E1M1 are
    // both episode 1, map 1, so one list serves both.
    std::vector<unsigned char> expected = {
        109, 2, 1, 1, 0, 0, 0, 1, static_cast<unsigned char>(level.viewer), 1, 0, 0, 0};
    expected[9 + level.viewer] = 1;
    EXPECT_EQ(header, expected) << level.level;
    EXPECT_EQ(demo.back(), 0x80);

    // Player 1 comes first in each tic; the viewer only turns, once, first.
    int shownTurn = 0, fired = 0, walked = 0;
    for (int tic = 0; tic < tics; ++tic) {
      // Each player's four bytes are forward, sideways, turn and buttons. Tic 2 starts at 13 + 16
      // = 29, its viewer at 33.
      const unsigned char* shown = &demo[13 + 8 * tic];
      const unsigned char* viewer = shown + 4;
      // The turn is signed: -64 is stored as 192 and would be compared as that without the cast.
      const auto turn = static_cast<signed char>(viewer[2]);
      EXPECT_EQ(turn, tic == 0 ? level.viewerTurn : 0) << tic;
      EXPECT_EQ(viewer[0] | viewer[1] | viewer[3], 0) << tic;
      EXPECT_EQ(shown[1], 0) << tic;  // never a side step
      shownTurn += static_cast<signed char>(shown[2]);
      // Bit 0 of the buttons is the attack; as no value may pass 1, no other button is ever
      // pressed.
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
  // Index 8 is "walk 1", so the steps are measured from 9 on; the pause between the last turn and
  // the walk is left open.
  for (int i = 9; i < 12; ++i) EXPECT_EQ(shown[i].frame - shown[i - 1].frame, 4);
}

TEST(InGame, TheConfigurationCapturesRawFramesToTheNamedFileAndNothingMore) {
  const std::string config = inGameConfig("frames.rgb");
  // Each entry includes its line end, so "cap_fps 350" would not pass for 35. The engine runs 35
  // tics a second, which makes one frame per tic.
  for (const char* line :
       {"cap_videocommand \"sh -c 'cat > frames.rgb'\"\n",
        "cap_soundcommand \"sh -c 'cat > /dev/null'\"\n", "cap_muxcommand \"true\"\n",
        "cap_fps 35\n", "cap_remove_tempfiles 0\n", "dsda_hide_weapon 1\n",
        "hudadd_demoprogressbar 0\n", "screen_resolution \"640x480\"\n", "render_wipescreen 0\n",
        "show_messages 0\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line;
  }
  // Ten line ends for the ten different lines found above leave no room for another setting.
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
  // The frame numbers run 3, 1, 2, so a sheet that copied by place in the list instead of by
  // number would show in the red channel.
  const std::vector<ShownFrame> shown = {{"turn 1", 3}, {"turn 2", 1}, {"walk 1", 2}};
  const ContactSheet sheet = drawContactSheet(frames, shown);
  EXPECT_EQ(sheet.columns, 2);
  // 2 * 288 + 4 = 580 wide and 2 * 264 + 4 = 532 high, the 4 being the gap between cells.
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
      // In the bottom right corner of "turn 1" this is (3, 143, 207, 255): y is 136 + 263 = 399
      // and x is 176 + 287 = 463, each less 256 as the fill stored them.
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
  // (298, 274) lies in the place of a fourth cell, which would start at (292, 268); its alpha
  // stays 0.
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
  // The labels are given in small letters and drawn in capitals.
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
      // The gap between two glyphs is stepped over, not compared.
      left += (kGlyphWidth + kGlyphGap) * kLabelScale;
    }
    // The ground around the text is black, and the frame begins after it.
    EXPECT_EQ(at(cell.x, cell.y), black);
    // The ground is the text with a margin on both sides, so its last black column is width + 8 -
    // 1 and the floor starts at width + 8.
    EXPECT_EQ(at(cell.x + width + 2 * kLabelMargin - 1, cell.y), black);
    EXPECT_EQ(at(cell.x + width + 2 * kLabelMargin, cell.y), floor);
    EXPECT_EQ(at(cell.x, cell.y + kGlyphHeight * kLabelScale + 2 * kLabelMargin), floor);
  }
}

// Frames of one colour, with the marker's `marine` pixels set in frame
// `frame` at (x, y) onwards, a square of `side` pixels.
struct MarkedFrames {
  // `plain` stands for the run with the ordinary sprites, `marked` for the same run with the
  // marker's; they differ only within the squares.
  std::vector<unsigned char> plain, marked;
};
// Each square is {frame, x, y} of its top left corner. Nothing is clipped, so it must lie inside
// its frame: x at most 620, y at most 460.
MarkedFrames framesWithMarine(int count, const std::vector<std::array<int, 3>>& squares) {
  MarkedFrames frames{std::vector<unsigned char>(kFrameBytes * count, 40), {}};
  frames.marked = frames.plain;
  for (const auto& [frame, x, y] : squares) {
    for (int dy = 0; dy < 20; ++dy) {
      for (int dx = 0; dx < 20; ++dx) {
        const std::size_t at =
            kFrameBytes * frame + 3 * (std::size_t{kFrameWidth} * (y + dy) + x + dx);
        // Only red changes, so a difference in a single channel must already count as the marine.
        frames.marked[at] = 255;
      }
    }
  }
  return frames;
}

TEST(InGame, ASheetMustShowTheWholeMarineInEveryShownFrame) {
  const std::vector<ShownFrame> shown = {{"turn 1", 1}, {"walk 1", 2}};
  const int inX = kCropLeft + 10, inY = kCropTop + 10;
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> squares;  // frame, x, y
    std::optional<std::string> missing;
  };
  // The cell covers x 176 to 463 and y 136 to 399. A square at x 454 ends at 473, half in and half
  // out; one at y 116 ends at 135, wholly outside, yet is reported as part of him outside and not
  // as none of him. Where both shown frames are empty, the first in the list is named.
  const Case cases[] = {
      {"in both", {{1, inX, inY}, {2, inX, inY}}, std::nullopt},
      {"only frames not shown", {{0, inX, inY}}, "none of him in 'turn 1'"},
      {"one shown frame empty", {{1, inX, inY}}, "none of him in 'walk 1'"},
      {"a corner past the cell's right edge",
       {{1, inX, inY}, {2, kCropLeft + kCropWidth - 10, inY}},
       "part of him outside the cell of 'walk 1'"},
      {"above the cell",
       {{1, inX, kCropTop - 20}, {2, inX, inY}},
       "part of him outside the cell of 'turn 1'"},
  };
  for (const Case& c : cases) {
    const MarkedFrames frames = framesWithMarine(3, c.squares);
    EXPECT_EQ(marineMissing(frames.plain, frames.marked, shown), c.missing) << c.what;
  }
  // A capture cut short shows no marine in the frames it lacks.
  const MarkedFrames frames = framesWithMarine(3, {{1, inX, inY}, {2, inX, inY}});
  // The first two frames are 0 and 1, so "walk 1", which needs 2, is refused although `marked`
  // still has it.
  EXPECT_EQ(marineMissing(std::span(frames.plain).first(2 * kFrameBytes), frames.marked, shown),
            "no frame 2 for 'walk 1'");
}

TEST(InGame, TheMarkerPaintsEveryPlayerSpritePixelInAColourItLacks) {
  testing::TestWad wad;
  Palette palette{};
  // Brightness rises with the index, so 255 is the lightest colour and 0 the darkest.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<unsigned char>(i), 0, 0};
  // Two columns, one post each: pixels of colour 3 and of the lightest, 255.
  // Column 0 at byte 16, column 1 at byte 23: each a post of two pixels
  // from row 0, between its padding bytes, then FFh.
  const std::vector<unsigned char> picture = {2,  0, 2,   0,   0,   0,   0,   0,  //
                                              16, 0, 0,   0,   23,  0,   0,   0,  //
                                              0,  2, 3,   3,   3,   3,   255,     //
                                              0,  2, 255, 255, 255, 255, 255};
  wad.add("PLAYA1", picture);
  // The same picture under a name that is no player sprite's must not turn up among the sprites
  // found below.
  wad.add("TROOA1", picture);
  const std::vector<unsigned char> file = wad.build();
  const std::vector<unsigned char> marked = markerSpritePwad(file, palette);
  const std::vector<PlayerSprite> sprites = findPlayerSprites(marked);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].name, "PLAYA1");
  std::vector<int> pixels;
  for (const SpritePost& post : sprites[0].posts) {
    // pixelOffset counts from the start of the file, not of the picture.
    for (int i = 0; i < post.length; ++i) pixels.push_back(marked[post.pixelOffset + i]);
  }
  // Column 0's colour 3 becomes the lightest, 255; column 1 is 255 already and takes the darkest,
  // 0.
  EXPECT_EQ(pixels, (std::vector<int>{255, 255, 0, 0}));
}

TEST(InGame, APixelThatTwoSpritesShareIsMarkedOnce) {
  testing::TestWad wad;
  Palette palette{};
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<unsigned char>(i), 0, 0};
  // One column, a post of the darkest colour (0) and of colour 3, whose
  // data PLAYA1 and PLAYB1 share.
  const std::vector<unsigned char> picture = {1, 0, 2, 0, 0, 0, 0,  0, 12, 0, 0, 0,  //
                                              0, 2, 0, 0, 3, 3, 255};
  const std::int64_t at = wad.add("PLAYA1", picture);
  // Marking the shared bytes once for each name would undo the mark: 0 and 3 become 255 the first
  // time, and 255 becomes 0 the second.
  wad.alias("PLAYB1", at, static_cast<std::int64_t>(picture.size()));
  const std::vector<unsigned char> file = wad.build();
  const std::vector<unsigned char> marked = markerSpritePwad(file, palette);
  const std::vector<PlayerSprite> sprites = findPlayerSprites(marked);
  ASSERT_EQ(sprites.size(), 2u);
  for (const PlayerSprite& sprite : sprites) {
    ASSERT_EQ(sprite.posts.size(), 1u);
    const std::int64_t pixel = sprite.posts[0].pixelOffset;
    EXPECT_EQ(std::vector<int>(marked.begin() + pixel, marked.begin() + pixel + 2),
              (std::vector<int>{255, 255}))
        << sprite.name;
  }
}

TEST(InGame, TheRoomIsOneClosedSectorWithThePlayersWhereTheDemoWantsThem) {
  const std::vector<PwadLump> lumps = roomLevelLumps("E1M1", {"STARTAN3", "FLOOR4_8"});
  std::vector<std::string> names;
  for (const PwadLump& lump : lumps) names.push_back(lump.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"E1M1", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                      "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"}));
  const auto word = [](const std::vector<unsigned char>& data, std::size_t at) {
    // Signed, so that a list's closing FFFFh reads as -1.
    return static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
  };
  const std::vector<unsigned char>& things = lumps[1].data;
  ASSERT_EQ(things.size(), 4u * 10u);
  // Player 1 and player 3 (the viewer) 96 units apart, north to south,
  // both facing east; the turns of the demo depend on it.
  EXPECT_EQ(std::vector<int>({word(things, 0), word(things, 2), word(things, 4), word(things, 6)}),
            (std::vector<int>{kShownX, kShownY, 0, 1}));
  // A thing is five 16-bit words (x, y, angle, type, flags), so the third one starts at byte 20.
  EXPECT_EQ(
      std::vector<int>({word(things, 20), word(things, 22), word(things, 24), word(things, 26)}),
      (std::vector<int>{kViewerX, kViewerY, 0, 3}));
  EXPECT_EQ(kViewerY - kShownY, 96);
  // Four walls, each seg on its own wall and one subsector of all four.
  EXPECT_EQ(lumps[2].data.size(), 4u * 14u);
  EXPECT_EQ(lumps[5].data.size(), 4u * 12u);
  // Two words: the number of segs, 4, and the first of them, 0.
  EXPECT_EQ(lumps[6].data, (std::vector<unsigned char>{4, 0, 0, 0}));
  EXPECT_TRUE(lumps[7].data.empty());
  const std::vector<unsigned char>& sector = lumps[8].data;
  ASSERT_EQ(sector.size(), 26u);
  // The floor's flat follows the two heights, 4 bytes. In a side, the middle texture follows two
  // offsets and two other names: 4 + 8 + 8 = 20. Both names fill their 8 bytes, so there are no
  // zeros to strip.
  EXPECT_EQ(std::string(sector.begin() + 4, sector.begin() + 12), std::string("FLOOR4_8"));
  EXPECT_EQ(std::string(lumps[3].data.begin() + 20, lumps[3].data.begin() + 28), "STARTAN3");
  // Every wall is in the blockmap, each block's list ended by FFFFh.
  const std::vector<unsigned char>& blocks = lumps[10].data;
  const int columns = word(blocks, 4), rows = word(blocks, 6);
  std::set<int> walls;
  for (int block = 0; block < columns * rows; ++block) {
    // Offsets count 16-bit words from the lump's start, hence the doubling. The room takes 7 x 7
    // blocks, so the first list is at word 4 + 49 = 53, byte 106.
    std::size_t at = 2 * static_cast<std::size_t>(word(blocks, 8 + 2 * block));
    EXPECT_EQ(word(blocks, at), 0);
    // The leading 0 is stepped over, or it would pass for wall 0. The bottom left block holds 0,
    // 0, 3, FFFFh, which is walls 0 and 3; a block inside the room holds just 0 and FFFFh.
    for (at += 2; word(blocks, at) != -1; at += 2) walls.insert(word(blocks, at));
  }
  EXPECT_EQ(walls, (std::set<int>{0, 1, 2, 3}));
}

TEST(InGame, TheRoomTakesAPlainLookTheArchiveHasElseItsFirst) {
  // Lays out a count, the offsets, then the names. A bare name is enough for an entry, as the
  // reader takes only the 8 bytes at each offset.
  const auto textures = [](std::vector<std::string> names) {
    std::vector<unsigned char> data = {static_cast<unsigned char>(names.size()), 0, 0, 0};
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Three names lie at 16, 24 and 32. Only the low byte is written, so an offset must stay
      // below 256.
      const std::size_t at = 4 + 4 * names.size() + 8 * i;
      data.insert(data.end(), {static_cast<unsigned char>(at), 0, 0, 0});
    }
    for (std::string& name : names) {
      name.resize(8, '\0');
      data.insert(data.end(), name.begin(), name.end());
    }
    return data;
  };
  struct Case {
    std::vector<std::string> textures, flats;
    RoomLooks looks;
  };
  // In the first case the order of preference beats the archive's: FLOOR4_8 is taken though FLAT1
  // comes first. The second has no plain look, so it gets the second texture and the first flat;
  // the third has nothing to read and gets the plain names.
  const Case cases[] = {
      {{"AASHITTY", "BIGDOOR1", "STARTAN3"}, {"FLAT1", "FLOOR4_8"}, {"STARTAN3", "FLOOR4_8"}},
      {{"AASHITTY", "BRICK1"}, {"GRASS"}, {"BRICK1", "GRASS"}},
      {{}, {}, {"STARTAN3", "FLOOR4_8"}},
  };
  for (const Case& c : cases) {
    testing::TestWad wad;
    if (!c.textures.empty()) wad.add("TEXTURE1", textures(c.textures));
    wad.add("F_START", {});
    for (const std::string& flat : c.flats) wad.add(flat, std::vector<unsigned char>(4096, 1));
    // Between the markers but not 64 x 64 bytes: were it counted as a flat, the third case would
    // choose it.
    wad.add("NOTFLAT", std::vector<unsigned char>(100, 1));
    wad.add("F_END", {});
    const std::vector<unsigned char> file = wad.build();
    const RoomLooks looks = roomLooksOf(file, readDirectory(file));
    EXPECT_EQ(looks.wall, c.looks.wall);
    EXPECT_EQ(looks.flat, c.looks.flat);
  }
}

TEST(InGame, ATextureWhoseOffsetLiesPastItsLumpNamesNoWall) {
  // TEXTURE1 of three: "AASHITTY", one whose offset lies past the lump
  // (near 2^32 an offset plus a name's 8 bytes wraps round in 32 bits),
  // then "BRICK1", which, as the second texture read, is the room's wall.
  for (const std::uint32_t hostile : {0xFFFFFFF8u, 0xFFFFFFF9u, 0xFFFFFFFFu, 0x80000000u, 33u}) {
    std::vector<unsigned char> data = {3, 0, 0, 0};
    // The count and three offsets take 16 bytes, so the names lie at 16 and 24 and the lump ends
    // at 32. In 32 bits FFFFFFF8h + 8 would be 0, which seems to lie inside.
    for (const std::uint32_t at : {16u, hostile, 24u}) {
      for (int shift = 0; shift < 32; shift += 8)
        data.push_back(static_cast<unsigned char>(at >> shift));
    }
    for (std::string name : {"AASHITTY", "BRICK1"}) {
      name.resize(8, '\0');
      data.insert(data.end(), name.begin(), name.end());
    }
    testing::TestWad wad;
    wad.add("TEXTURE1", data);
    const std::vector<unsigned char> file = wad.build();
    // The entry must be dropped, not kept as an empty name: that would stand at index 1 and make
    // the wall STARTAN3.
    EXPECT_EQ(roomLooksOf(file, readDirectory(file)).wall, "BRICK1") << hostile;
  }
}

}  // namespace
}  // namespace huevox::mapper
