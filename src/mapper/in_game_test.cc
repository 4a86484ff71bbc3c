#include "in_game.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "services/programs.h"
#include "test_support.h"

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
    for (const auto& [dx, dy] : {std::pair{0, 0}, {kCropWidth - 1, kCropHeight - 1}, {17, 5}}) {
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

}  // namespace
}  // namespace huevox::mapper

namespace huevox::mapper {
namespace {

using huevox::testing::readFile;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

std::string textOf(const std::string& name) {
  const std::vector<unsigned char> bytes = readFile(name);
  return std::string(bytes.begin(), bytes.end());
}

// An archive whose one lump is an empty MAP01.
std::vector<unsigned char> levelArchive() {
  std::vector<unsigned char> wad = {'I', 'W', 'A', 'D', 1, 0, 0,   0,   12,  0,   0,   0, 12, 0,
                                    0,   0,   0,   0,   0, 0, 'M', 'A', 'P', '0', '1', 0, 0,  0};
  return wad;
}

// A stand-in for the engine: a shell script in the test's folder that
// records how it was started and then does what `body` says.
class FakeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("doom2.wad", levelArchive());
    request_.archive = "doom2.wad";
    request_.output = "in-game.png";
    request_.engine = "huevox2-fake-engine";
    request_.engineAlsoIn = {dir_.path() + "/bin"};
    std::filesystem::create_directory("bin");
  }

  void engineDoes(const std::string& body) {
    const std::string here = dir_.path();
    writeFile("bin/huevox2-fake-engine", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + here +
                                             "/args'\nenv > '" + here + "/env'\npwd > '" + here +
                                             "/pwd'\ncp huevox2.cfg marine.lmp '" + here + "/'\n" +
                                             body + "\n");
    std::filesystem::permissions("bin/huevox2-fake-engine", std::filesystem::perms::owner_all);
  }

  int play(std::string* out = nullptr, std::string* err = nullptr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = showInGame(request_);
    const std::string o = ::testing::internal::GetCapturedStdout();
    const std::string e = ::testing::internal::GetCapturedStderr();
    if (out != nullptr) *out = o;
    if (err != nullptr) *err = e;
    return status;
  }

  ScopedTempDir dir_;
  InGameRequest request_;
};

const std::string kWholeCapture =
    "head -c " + std::to_string(51 * kFrameBytes) + " /dev/zero > frames.rgb";

TEST_F(FakeEngine, IsStartedWithTheDemoAndConfigurationInAScratchFolderThatGoesAway) {
  engineDoes(kWholeCapture);
  std::string out, err;
  ASSERT_EQ(play(&out, &err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "in-game.png: 2332 x 532 pixels, 14 frames of doom2.wad played on MAP01 by "
            "huevox2-fake-engine in 8 columns");
  const std::string archive = std::filesystem::canonical("doom2.wad").string();
  EXPECT_EQ(textOf("args"), "-config\nhuevox2.cfg\n-iwad\n" + archive +
                                "\n-timedemo\nmarine.lmp\n-nosound\n-nomusic\n-noautoload\n"
                                "-viddump\nframes.mkv\n");
  const std::string scratch = textOf("pwd").substr(0, textOf("pwd").size() - 1);
  std::string env = textOf("env");
  for (const std::string& line :
       {"HOME=" + scratch + "\n", std::string("SDL_VIDEODRIVER=dummy\n"),
        std::string("SDL_AUDIODRIVER=dummy\n"), "PATH=" + programSearchPath() + "\n"}) {
    const auto at = env.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    env.erase(at, line.size());
  }
  EXPECT_EQ(env, "PWD=" + scratch + "\n");  // the shell's own
  EXPECT_EQ(readFile("marine.lmp"), makeInGameDemo(*inGameLevelOf(readDirectory(levelArchive()))));
  EXPECT_EQ(textOf("huevox2.cfg"), inGameConfig("frames.rgb"));
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_GT(readFile("in-game.png").size(), 8u);
  EXPECT_FALSE(std::filesystem::exists("frames.raw"));
}

TEST_F(FakeEngine, SpritesAreLoadedOverTheArchiveAndFramesKeptWhenAskedFor) {
  engineDoes(kWholeCapture + "\ncp sprites.wad '" + dir_.path() + "/'");
  request_.spritesWad = {'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0};
  request_.framesOutput = "frames.raw";
  std::string out, err;
  ASSERT_EQ(play(&out, &err), 0) << err;
  EXPECT_NE(textOf("args").find("\n-file\nsprites.wad\n-timedemo\n"), std::string::npos);
  EXPECT_EQ(readFile("sprites.wad"), request_.spritesWad);
  EXPECT_EQ(readFile("frames.raw"), std::vector<unsigned char>(51 * kFrameBytes, 0));
  EXPECT_NE(out.find("frames.raw: 51 frames, raw RGB24 640 x 480\n"), std::string::npos);
}

TEST_F(FakeEngine, AFailingEngineOrAShortCaptureDrawsNothing) {
  struct Case {
    const char* body;
    std::string error;
  };
  const Case cases[] = {
      {"echo one; echo two; echo three; echo four; echo five; echo six >&2; exit 3",
       "huevox2-map: huevox2-fake-engine exited with status 3; nothing drawn\n"
       "two\nthree\nfour\nfive\nsix\n"},
      {"kill -KILL $$",
       "huevox2-map: huevox2-fake-engine was ended by signal 9 (Killed); nothing "
       "drawn\n"},
      {"exit 0",
       "huevox2-map: huevox2-fake-engine wrote no frames (No such file or directory); nothing "
       "drawn\n"},
      {"head -c 921600 /dev/zero > frames.rgb",
       "huevox2-map: huevox2-fake-engine wrote 921600 bytes of frames, not 51 frames of 640 x "
       "480; nothing drawn\n"},
  };
  for (const Case& c : cases) {
    engineDoes(c.body);
    std::string out, err;
    EXPECT_EQ(play(&out, &err), 2) << c.body;
    EXPECT_EQ(err, c.error) << c.body;
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists("in-game.png")) << c.body;
  }
}

TEST_F(FakeEngine, NoEngineNoLevelOrAnExistingPictureIsARefusal) {
  engineDoes(kWholeCapture);
  writeFile("in-game.png", "mine");
  std::string err;
  EXPECT_EQ(play(nullptr, &err), 1);
  EXPECT_EQ(err, "huevox2-map: in-game.png exists; use --force to replace it (nothing written)\n");
  EXPECT_EQ(textOf("in-game.png"), "mine");
  EXPECT_FALSE(std::filesystem::exists("args"));  // refused before the engine ran
  request_.replace = true;
  EXPECT_EQ(play(), 0);
  EXPECT_NE(textOf("in-game.png"), "mine");

  for (const char* name : {"doom2.wad", "./doom2.wad", "bin/../doom2.wad"}) {
    request_.framesOutput = name;
    EXPECT_EQ(play(nullptr, &err), 1) << name;
    EXPECT_EQ(err, "huevox2-map: " + std::string(name) + " is the archive itself; nothing drawn\n");
    EXPECT_EQ(readFile("doom2.wad"), levelArchive());
  }
  request_.framesOutput.reset();

  request_.engine = "huevox2-no-such-engine";
  EXPECT_EQ(play(nullptr, &err), 1);
  EXPECT_EQ(err,
            "huevox2-map: --in-game needs the engine huevox2-no-such-engine, which is not "
            "installed (Debian package dsda-doom); nothing drawn\n");

  std::vector<unsigned char> noLevel = levelArchive();
  noLevel[23] = '2';  // MAP02
  writeFile("doom2.wad", noLevel);
  EXPECT_EQ(play(nullptr, &err), 1);
  EXPECT_EQ(err, "huevox2-map: doom2.wad has neither MAP01 nor E1M1, where the marine is shown\n");
}

}  // namespace
}  // namespace huevox::mapper
