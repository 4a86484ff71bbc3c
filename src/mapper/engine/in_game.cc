// Plays the marine in dsda-doom. The demo is two players in co-op with no
// monsters: the viewer turns in the first tic to face player 1, who then
// turns round in eight steps of 45 degrees, faces the viewer and walks in
// place (forward and back in turn, so the run animation plays without the
// marine leaving the view), turns aside and fires the pistol. The engine
// plays it as a timed demo with its video capture on, one frame per tic.
//
// The capture's commands are run by the engine through a shell, so they are
// fixed strings that name files relative to the engine's working directory,
// our scratch folder (inGameConfig); every path of ours reaches the engine
// as an argument or an environment value, never through a shell.
//
// Everything here is built in memory; the run that writes the scratch
// files, starts the engine and writes the sheet is commands/in_game_run.cc.
#include "mapper/engine/in_game.h"

#include <algorithm>

#include "mapper/engine/sprite_pwad.h"
#include "mapper/pictures/bitmap_font.h"

namespace huevox::mapper {
namespace {

constexpr int kDemoVersion = 109;  // Doom v1.9
constexpr int kSkill = 2;          // "Hurt me plenty", 0-based
constexpr unsigned char kDemoEnd = 0x80;
constexpr int kAttack = 1;  // the fire button's bit
constexpr int kWalk = 25;   // forward move of a walk (running is 50)

// One step of the shown player's part: `tics` tics of the same command
// (the walk alternates forward and back), and which of them the sheet
// shows, counted from the step's first tic, under the step's label.
struct DemoStep {
  const char* label;
  int tics;
  int turn;  // per tic, 1/256 of a circle, + to the left; or kFaceViewer, kFaceAside
  bool walk;
  bool fire;
  std::vector<int> shown;
};

// Stand-ins for the turns towards the viewer and back, which depend on the
// level's start spots.
constexpr int kFaceViewer = 1000;
constexpr int kFaceAside = -1000;

// Measured on both Freedoom archives: the engine's frame N shows the game
// after tic N (frame 0 is drawn before the level is); a run animation
// frame lasts 4 tics; the pistol's attack pose shows from the press and
// its flash from the shot 4 tics later (the weapon is raised by then).
const std::vector<DemoStep>& demoSteps() {
  static const std::vector<DemoStep> steps = {
      {"stand", 1, 0, false, false, {}},
      // Face to face, then round in steps of 45 degrees back to it.
      {"turn", 1, kFaceViewer, false, false, {0}},
      {"turn", 8, 32, false, false, {0, 1, 2, 3, 4, 5, 6}},
      {"walk", 16, 0, true, false, {1, 5, 9, 13}},
      // Side on, so that the shots go past the viewer.
      {"turn aside", 1, kFaceAside, false, false, {}},
      {"stand", 4, 0, false, false, {}},
      {"fire", 20, 0, false, true, {2, 6}},
  };
  return steps;
}

void appendCommand(std::vector<unsigned char>& demo, int forward, int turn, int buttons) {
  demo.push_back(static_cast<unsigned char>(static_cast<signed char>(forward)));
  demo.push_back(0);  // side move
  demo.push_back(static_cast<unsigned char>(static_cast<signed char>(turn)));
  demo.push_back(static_cast<unsigned char>(buttons));
}

constexpr int kCellGap = 4;

}  // namespace

std::optional<InGameLevel> inGameLevelOf(const std::vector<WadLump>& lumps) {
  bool map01 = false, e1m1 = false;
  for (const WadLump& lump : lumps) {
    map01 = map01 || lump.name == "MAP01";
    e1m1 = e1m1 || lump.name == "E1M1";
  }
  // In the room, player 1 starts 96 units south of player 3, both facing
  // east: a quarter turn to the right faces the viewer towards him.
  if (map01) return InGameLevel{"MAP01", 2, -64};
  if (e1m1) return InGameLevel{"E1M1", 2, -64};
  return std::nullopt;
}

std::vector<unsigned char> markerSpritePwad(std::span<const unsigned char> file,
                                            const std::optional<Palette>& palette) {
  // Without a palette to tell colours apart, two indexes stand for them.
  int lightest = 0, darkest = 1;
  const auto sum = [&](int index) {
    const Rgb& rgb = (*palette)[static_cast<std::size_t>(index)];
    return rgb[0] + rgb[1] + rgb[2];
  };
  if (palette) {
    for (int index = 0; index < 256; ++index) {
      if (sum(index) > sum(lightest)) lightest = index;
      if (sum(index) < sum(darkest)) darkest = index;
    }
  }
  const auto colourOf = [&](int index) {
    return palette ? (*palette)[static_cast<std::size_t>(index)]
                   : Rgb{static_cast<unsigned char>(index), 0, 0};
  };
  // Each pixel's marker colour is judged by its colour in `file`, so that a
  // pixel that two sprites (or two posts) share is marked once, not turned
  // back to its own colour by the second.
  std::vector<unsigned char> marked(file.begin(), file.end());
  const std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  for (const PlayerSprite& sprite : sprites) {
    for (const SpritePost& post : sprite.posts) {
      for (int i = 0; i < post.length; ++i) {
        const auto at = static_cast<std::size_t>(post.pixelOffset + i);
        marked[at] = static_cast<unsigned char>(
            colourOf(file[at]) == colourOf(lightest) ? darkest : lightest);
      }
    }
  }
  return makeSpritePwad(marked, sprites);
}

std::optional<std::string> marineMissing(std::span<const unsigned char> frames,
                                         std::span<const unsigned char> marked,
                                         const std::vector<ShownFrame>& shown) {
  // Fewer pixels than this are no marine: a stray difference at most.
  constexpr int kLeastMarine = 200;
  for (const ShownFrame& frame : shown) {
    const std::size_t base = kFrameBytes * static_cast<std::size_t>(frame.frame);
    if (base + kFrameBytes > frames.size() || base + kFrameBytes > marked.size()) {
      return "no frame " + std::to_string(frame.frame) + " for '" + frame.label + "'";
    }
    int inside = 0, outside = 0;
    for (std::size_t pixel = 0; pixel < std::size_t{kFrameWidth} * kFrameHeight; ++pixel) {
      const std::size_t at = base + 3 * pixel;
      if (std::equal(&frames[at], &frames[at] + 3, &marked[at])) continue;
      const int x = static_cast<int>(pixel % kFrameWidth),
                y = static_cast<int>(pixel / kFrameWidth);
      const bool inCell = x >= kCropLeft && x < kCropLeft + kCropWidth && y >= kCropTop &&
                          y < kCropTop + kCropHeight;
      (inCell ? inside : outside) += 1;
    }
    if (outside > 0) return "part of him outside the cell of '" + frame.label + "'";
    if (inside < kLeastMarine) return "none of him in '" + frame.label + "'";
  }
  return std::nullopt;
}

int inGameDemoTics() {
  int tics = 0;
  for (const DemoStep& step : demoSteps()) tics += step.tics;
  return tics;
}

std::vector<ShownFrame> inGameShownFrames() {
  std::vector<ShownFrame> shown;
  int start = 0;
  for (const DemoStep& step : demoSteps()) {
    for (int offset : step.shown) {
      int count = 1;
      for (const ShownFrame& earlier : shown) {
        count += earlier.label.rfind(std::string(step.label) + " ", 0) == 0 ? 1 : 0;
      }
      shown.push_back({std::string(step.label) + " " + std::to_string(count), start + offset});
    }
    start += step.tics;
  }
  return shown;
}

std::vector<unsigned char> makeInGameDemo(const InGameLevel& level) {
  const int shownPlayer = 0;
  std::vector<unsigned char> demo = {
      kDemoVersion, kSkill, 1, 1, 0, 0, 0, 1, static_cast<unsigned char>(level.viewer)};
  for (int player = 0; player < 4; ++player) {
    demo.push_back(player == shownPlayer || player == level.viewer ? 1 : 0);
  }
  // The shown player faces the viewer by turning the other way round.
  const int faceViewer = -level.viewerTurn;
  int tic = 0;
  for (const DemoStep& step : demoSteps()) {
    for (int i = 0; i < step.tics; ++i, ++tic) {
      int turn = step.turn;
      if (turn == kFaceViewer) turn = faceViewer;
      if (turn == kFaceAside) turn = -faceViewer;
      const int forward = step.walk ? (i % 2 == 0 ? kWalk : -kWalk) : 0;
      // Players in the order of their numbers.
      for (int player = 0; player < 4; ++player) {
        if (player == shownPlayer) appendCommand(demo, forward, turn, step.fire ? kAttack : 0);
        if (player == level.viewer) appendCommand(demo, 0, tic == 0 ? level.viewerTurn : 0, 0);
      }
    }
  }
  demo.push_back(kDemoEnd);
  return demo;
}

std::string inGameConfig(const std::string& framesName) {
  return "cap_videocommand \"sh -c 'cat > " + framesName +
         "'\"\n"
         "cap_soundcommand \"sh -c 'cat > /dev/null'\"\n"
         "cap_muxcommand \"true\"\n"
         "cap_fps 35\n"
         "cap_remove_tempfiles 0\n"
         "dsda_hide_weapon 1\n"
         "hudadd_demoprogressbar 0\n"
         "screen_resolution \"640x480\"\n"
         "render_wipescreen 0\n"
         "show_messages 0\n";
}

ContactSheet drawContactSheet(std::span<const unsigned char> frames,
                              const std::vector<ShownFrame>& shown) {
  ContactSheet sheet;
  int turns = 0;
  for (const ShownFrame& frame : shown) turns += frame.label.rfind("turn", 0) == 0 ? 1 : 0;
  const int others = static_cast<int>(shown.size()) - turns;
  sheet.columns = std::max(std::max(turns, others), 1);
  const int rows = (turns > 0 ? 1 : 0) + (others > 0 ? 1 : 0);
  sheet.width = sheet.columns * kCropWidth + (sheet.columns - 1) * kCellGap;
  sheet.height = rows * kCropHeight + std::max(rows - 1, 0) * kCellGap;
  sheet.rgba.assign(std::size_t{4} * static_cast<std::size_t>(sheet.width) *
                        static_cast<std::size_t>(sheet.height),
                    0);
  int turnColumn = 0, otherColumn = 0;
  for (const ShownFrame& frame : shown) {
    const bool isTurn = frame.label.rfind("turn", 0) == 0;
    const int column = isTurn ? turnColumn++ : otherColumn++;
    const int row = isTurn || turns == 0 ? 0 : 1;
    ContactSheet::Cell cell{frame.label, frame.frame, column * (kCropWidth + kCellGap),
                            row * (kCropHeight + kCellGap)};
    const std::size_t base = kFrameBytes * static_cast<std::size_t>(frame.frame);
    for (int y = 0; y < kCropHeight; ++y) {
      for (int x = 0; x < kCropWidth; ++x) {
        const std::size_t from =
            base + 3 * (std::size_t{kFrameWidth} * (kCropTop + y) + kCropLeft + x);
        const std::size_t to =
            4 * (static_cast<std::size_t>(sheet.width) * (cell.y + y) + cell.x + x);
        if (from + 3 > frames.size()) continue;  // a short capture draws nothing here
        sheet.rgba[to] = frames[from];
        sheet.rgba[to + 1] = frames[from + 1];
        sheet.rgba[to + 2] = frames[from + 2];
        sheet.rgba[to + 3] = 255;
      }
    }
    // The label on a black ground of its own, so that it reads on any floor.
    std::string label = frame.label;
    for (char& c : label) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    const int groundWidth = textWidth(label, kLabelScale) + 2 * kLabelMargin;
    const int groundHeight = kGlyphHeight * kLabelScale + 2 * kLabelMargin;
    for (int y = 0; y < groundHeight && y < kCropHeight; ++y) {
      for (int x = 0; x < groundWidth && x < kCropWidth; ++x) {
        const std::size_t to =
            4 * (static_cast<std::size_t>(sheet.width) * (cell.y + y) + cell.x + x);
        sheet.rgba[to] = sheet.rgba[to + 1] = sheet.rgba[to + 2] = 0;
        sheet.rgba[to + 3] = 255;
      }
    }
    drawText(sheet.rgba, sheet.width, cell.x + kLabelMargin, cell.y + kLabelMargin, label,
             kLabelScale, {255, 255, 255});
    sheet.cells.push_back(cell);
  }
  return sheet;
}

}  // namespace huevox::mapper
