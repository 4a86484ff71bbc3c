// showInGame with a shell script standing in for the engine.
#include <filesystem>

#include <gtest/gtest.h>

#include "mapper/commands/in_game_run.h"
#include "mapper/engine/in_game.h"
#include "platform/processes.h"
#include "same_bytes.h"
#include "services/programs.h"
#include "test_support.h"

namespace huevox::mapper {
namespace {

using huevox::testing::readFile;
using huevox::testing::readText;
using huevox::testing::ScopedTempDir;
using huevox::testing::writeFile;

// An archive whose one lump is an empty MAP01.
std::vector<unsigned char> levelArchive() {
  // A 12-byte header (the magic, 1 lump, directory at offset 12) and then one 16-byte directory
  // entry: data offset 12, size 0 and the name, padded with zeros to 8 bytes.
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
    // The engine's name is one that PATH should not hold, so the search has to fall through to
    // this folder, which is the "bin" made below.
    request_.engineAlsoIn = {dir_.path() + "/bin"};
    std::filesystem::create_directory("bin");
  }

  void engineDoes(const std::string& body) {
    // The script runs in the scratch folder, so what it records must go to the test's folder by
    // full path to outlive that folder. Each start overwrites the records of the one before: after
    // a complete showInGame, which plays twice, they describe the second play.
    const std::string here = dir_.path();
    writeFile("bin/huevox2-fake-engine", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + here +
                                             "/args'\nenv > '" + here + "/env'\npwd > '" + here +
                                             "/pwd'\ncp huevox2.cfg marine.lmp '" + here + "/'\n" +
                                             body + "\n");
    std::filesystem::permissions("bin/huevox2-fake-engine", std::filesystem::perms::owner_all);
  }

  // Both streams are captured even when the caller wants neither, which keeps the messages out of
  // the test's own output.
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

// A whole capture of black frames; with the marker's sprites, the frames of
// `marked.rgb` in the test's folder, where a square in the middle of each
// frame stands for the marine.
std::string wholeCapture(const std::string& folder) {
  // 51 is the number of frames playDemo insists on; at 640 x 480 x 3 = 921600 bytes each, a
  // capture of any other size is refused.
  std::vector<unsigned char> marked(51 * kFrameBytes, 0);
  for (int frame = 0; frame < 51; ++frame) {
    for (int y = 200; y < 300; ++y) {
      for (int x = 280; x < 360; ++x) {
        // Only the first byte of each RGB triple is set, which makes the square red. Its first
        // pixel, x 280 and y 200, is at 3 * (640 * 200 + 280) = 384840 within its frame.
        marked[kFrameBytes * frame + 3 * (std::size_t{kFrameWidth} * y + x)] = 255;
      }
    }
  }
  writeFile("marked.rgb", marked);
  // The arguments are joined by spaces with one more at each end, so marker.wad matches only as a
  // whole argument. The two plays then differ in the square, and marineMissing has a marine to
  // find.
  return "case \" $* \" in *' marker.wad '*) cp '" + folder +
         "/marked.rgb' frames.rgb ;;\n"
         "*) head -c " +
         std::to_string(51 * kFrameBytes) + " /dev/zero > frames.rgb ;; esac";
}

TEST_F(FakeEngine, IsStartedWithTheDemoAndConfigurationInAScratchFolderThatGoesAway) {
  engineDoes(wholeCapture(dir_.path()));
  std::string out, err;
  ASSERT_EQ(play(&out, &err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "in-game.png: 2332 x 532 pixels, 14 frames of doom2.wad, played in a room of its own "
            "over MAP01 by "
            "huevox2-fake-engine in 8 columns");
  // The engine's working directory is not the test's, so the archive has to reach it by its full
  // name.
  const std::string archive = std::filesystem::canonical("doom2.wad").string();
  // The last play: the archive's own sprites, over them the room.
  EXPECT_EQ(readText("args"), "-config\nhuevox2.cfg\n-iwad\n" + archive +
                                  "\n-file\nroom.wad\n-timedemo\nmarine.lmp\n-nosound\n"
                                  "-nomusic\n-noautoload\n-viddump\nframes.mkv\n");
  // pwd ends its line with a newline, which is cut off here.
  const std::string scratch = readText("pwd").substr(0, readText("pwd").size() - 1);
  std::string env = readText("env");
  for (const std::string& line :
       {"HOME=" + scratch + "\n", std::string("SDL_VIDEODRIVER=dummy\n"),
        std::string("SDL_AUDIODRIVER=dummy\n"),
        "PATH=" + platform::searchPathValue(platform::searchDirectories()) + "\n"}) {
    // Each expected line is taken out once found, so whatever remains was passed on without being
    // asked for. The comparison after the loop thus also catches a variable leaking in from the
    // test's own environment.
    const auto at = env.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    env.erase(at, line.size());
  }
  EXPECT_EQ(env, "PWD=" + scratch + "\n");  // the shell's own
  EXPECT_PRED_FORMAT2(huevox::testing::SameBytes, readFile("marine.lmp"),
                      makeInGameDemo(*inGameLevelOf(readDirectory(levelArchive()))));
  EXPECT_EQ(readText("huevox2.cfg"), inGameConfig("frames.rgb"));
  // The scratch folder is removed as showInGame returns, so by now it must be gone.
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_GT(readFile("in-game.png").size(), 8u);
  EXPECT_FALSE(std::filesystem::exists("frames.raw"));
}

TEST_F(FakeEngine, SpritesAreLoadedOverTheArchiveAndFramesKeptWhenAskedFor) {
  // The copy works in the marker's play too, since all scratch files are written before the first
  // play. Being the script's last command, it also decides the exit status.
  engineDoes(wholeCapture(dir_.path()) + "\ncp sprites.wad '" + dir_.path() + "/'");
  // A bare header with 0 lumps: it holds no sprite, but as it is not empty the request counts as
  // having sprites of its own.
  request_.spritesWad = {'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0};
  request_.spritesNote = ", as this run would leave them: huevox2 C";
  request_.framesOutput = "frames.raw";
  std::string out, err;
  ASSERT_EQ(play(&out, &err), 0) << err;
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "in-game.png: 2332 x 532 pixels, 14 frames of doom2.wad, played in a room of its own "
            "over MAP01 by huevox2-fake-engine in 8 columns, as this run would leave them: "
            "huevox2 C");
  // The room comes after the sprites in the one -file list.
  EXPECT_NE(readText("args").find("\n-file\nsprites.wad\nroom.wad\n-timedemo\n"),
            std::string::npos);
  EXPECT_PRED_FORMAT2(huevox::testing::SameBytes, readFile("sprites.wad"), request_.spritesWad);
  // All black means that the second play was kept, not the marker's, which has the red square.
  EXPECT_PRED_FORMAT2(huevox::testing::SameBytes, readFile("frames.raw"),
                      std::vector<unsigned char>(51 * kFrameBytes, 0));
  EXPECT_NE(out.find("frames.raw: 51 frames, raw RGB24 640 x 480\n"), std::string::npos);
}

TEST_F(FakeEngine, AFailingEngineOrAShortCaptureDrawsNothing) {
  struct Case {
    const char* body;
    std::string error;
  };
  // The first case prints six lines over both streams, and the report keeps the last five, so
  // "one" is missing. The second and third print nothing and get no log after the message. The
  // last writes 921600 bytes, exactly one frame of the 51.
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
    // Each body already fails in the marker's play, so the second play is never reached.
    EXPECT_EQ(play(&out, &err), 2) << c.body;
    EXPECT_EQ(err, c.error) << c.body;
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists("in-game.png")) << c.body;
  }
}

TEST_F(FakeEngine, NoEngineNoLevelOrAnExistingPictureIsARefusal) {
  engineDoes(wholeCapture(dir_.path()));
  writeFile("in-game.png", "mine");
  std::string err;
  EXPECT_EQ(play(nullptr, &err), 1);
  EXPECT_EQ(err, "huevox2-map: in-game.png exists; use --force to replace it (nothing written)\n");
  EXPECT_EQ(readText("in-game.png"), "mine");
  EXPECT_FALSE(std::filesystem::exists("args"));  // refused before the engine ran
  // This stays set for the rest of the test, so the picture now present cannot be the cause of the
  // later refusals.
  request_.replace = true;
  EXPECT_EQ(play(), 0);
  EXPECT_NE(readText("in-game.png"), "mine");

  // Three spellings of one file, the last going through the "bin" folder of SetUp: the archive is
  // recognised by more than its text, and replace does not lift this refusal.
  for (const char* name : {"doom2.wad", "./doom2.wad", "bin/../doom2.wad"}) {
    request_.framesOutput = name;
    EXPECT_EQ(play(nullptr, &err), 2) << name;
    EXPECT_EQ(err, "huevox2-map: " + std::string(name) + " is the archive itself; nothing drawn\n");
    EXPECT_PRED_FORMAT2(huevox::testing::SameBytes, readFile("doom2.wad"), levelArchive());
  }
  // Left set, it would be refused before the engine is even looked for.
  request_.framesOutput.reset();

  request_.engine = "huevox2-no-such-engine";
  EXPECT_EQ(play(nullptr, &err), 1);
  EXPECT_EQ(err,
            "huevox2-map: --in-game needs the engine huevox2-no-such-engine, which is not "
            "installed (Debian package dsda-doom); nothing drawn\n");

  // The engine is still the one that does not exist, yet the complaint is about the level, because
  // prepare reads the archive before the search for the engine.
  std::vector<unsigned char> noLevel = levelArchive();
  noLevel[23] = '2';  // MAP02
  writeFile("doom2.wad", noLevel);
  EXPECT_EQ(play(nullptr, &err), 1);
  EXPECT_EQ(err, "huevox2-map: doom2.wad has neither MAP01 nor E1M1, where the marine is shown\n");
}

}  // namespace
}  // namespace huevox::mapper
