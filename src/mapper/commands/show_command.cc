// show: the player sprites as a sheet or in the terminal, as they are or
// as a run would leave them (show --in-game is show_in_game_command.cc).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "mapper/commands/as_run_step.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/games/map_files.h"
#include "mapper/pictures/sprite_sheet.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"
#include "platform/files.h"
#include "services/colour_text.h"
#include "services/text.h"

namespace huevox::mapper {
namespace {

// Far beyond any real sheet (Freedoom's is 464 x 406), but a bound on the
// memory that a hostile archive's picture sizes can ask for.
constexpr double kMostSheetPixels = 64.0 * 1024 * 1024;

// The sprites to draw: the one --sprite names (PLAYA1 in the terminal),
// else all. Empty (said why) when there is none of them.
std::vector<const PlayerSprite*> chooseSprites(const Options& options, const Archive& archive) {
  std::vector<const PlayerSprite*> chosen;
  const std::optional<std::string> wanted = options.sprite ? options.sprite
                                            : options.terminal
                                                ? std::optional<std::string>("PLAYA1")
                                                : std::nullopt;
  for (const PlayerSprite& sprite : archive.sprites) {
    if (!wanted || platform::equalsIgnoringCase(sprite.name, *wanted)) chosen.push_back(&sprite);
    if (wanted && !chosen.empty()) break;
  }
  if (chosen.empty()) {
    complain(wanted ? archive.name + " has no player sprite " + *wanted
                    : archive.name + " has no player sprite that reads as a picture");
  }
  return chosen;
}

// The --scale of show: N for N x N pixels a sprite pixel, 1 when none is
// given; nothing (said why) for a scale it cannot take.
std::optional<int> sheetScale(const Options& options) {
  if (!options.scale) return 1;
  const std::string& text = *options.scale;
  const bool digits =
      !text.empty() && text.size() <= 2 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int value = digits ? std::stoi(text) : 0;
  if (!options.sprite || options.terminal) {
    complainOfUsage("--scale goes with --sprite NAME, drawn to a picture");
    return std::nullopt;
  }
  if (value < 1 || value > 16) {
    complainOfUsage("--scale takes a whole number from 1 to 16, not '" + text + "'");
    return std::nullopt;
  }
  return value;
}

// The sheet of `chosen` in `output`, each pixel `scale` x `scale`, and
// their places in `positions` when asked for; then what was written.
int writeSheet(const Options& options, const OutputRules& rules, const Archive& archive,
               const std::vector<const PlayerSprite*>& chosen, const Palette& palette,
               const std::string& output, const std::optional<std::string>& positions, int scale) {
  std::vector<SpriteImage> images;
  {
    Progress progress("Drawing frame", chosen.size());
    for (const PlayerSprite* sprite : chosen) {
      images.push_back(scaledImage(spriteImage(archive.bytes, *sprite), scale));
      progress.step(images.size());
    }
  }
  const SheetLayout layout = layoutSheet(images, 8);
  if (static_cast<double>(layout.width) * layout.height > kMostSheetPixels) {
    complain("the sprites of " + archive.name + " make a sheet of " + std::to_string(layout.width) +
             " x " + std::to_string(layout.height) + " pixels, too large to draw; try --sprite");
    return kRefused;
  }
  if (int status = writePicture(rules, output, drawSheet(images, layout, palette), layout.width,
                                layout.height);
      status != kSuccess) {
    return status;
  }
  if (positions) {
    std::vector<Position> places;
    for (const SheetFrame& frame : layout.frames) {
      places.push_back({frame.name, std::nullopt, frame.x, frame.y, frame.width, frame.height});
    }
    if (int status = writePositionsFile(rules, *positions, places); status != kSuccess) {
      return status;
    }
  }
  say("%s: %d x %d pixels, %s of %s in %s%s%s\n", visibleName(output).c_str(), layout.width,
      layout.height, countOf(layout.frames.size(), "frame").c_str(),
      visibleName(archive.name).c_str(),
      countOf(static_cast<std::size_t>(layout.columns), "column").c_str(),
      positions ? ("; their places in " + visibleName(*positions)).c_str() : "",
      visibleName(leftAsNote(options)).c_str());
  return kSuccess;
}

}  // namespace

int runShow(const Options& options) {
  if (options.inGame || options.frames) return runShowInGame(options);
  const std::optional<std::string> output = pictureName(options, "sprites.png");
  if (!output) return kFailed;
  const std::optional<int> scale = sheetScale(options);
  if (!scale) return kFailed;
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::optional<Palette> palette = requirePalette(archive);
  if (!palette) return kRefused;
  const std::vector<const PlayerSprite*> chosen = chooseSprites(options, archive);
  if (chosen.empty()) return kRefused;
  if (auto status = leaveAsRun(options, archive)) return *status;
  const OutputRules rules = outputRules(options, archive.name);
  if (!options.terminal) {
    if (auto status = refuseKeptFile(rules, *output, OutputKind::Picture)) return *status;
  }
  if (options.terminal && options.positions) {
    complainOfUsage("--positions goes with a picture, not with --terminal");
    return kFailed;
  }
  const std::optional<std::string> positions =
      options.positions ? std::optional<std::string>(platform::resolveFileName(*options.positions))
                        : std::nullopt;
  if (positions) {
    if (auto status = refusePositionsFile(rules, *positions, *output)) return *status;
  }
  if (options.terminal) {
    const SpriteImage image = spriteImage(archive.bytes, *chosen.front());
    showColourText(terminalPicture(image, *palette));
    return kSuccess;
  }
  return writeSheet(options, rules, archive, chosen, *palette, *output, positions, *scale);
}

}  // namespace huevox::mapper
