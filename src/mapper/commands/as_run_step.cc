#include "mapper/commands/as_run_step.h"

#include <vector>

#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/paint_look.h"
#include "mapper/paint/run_reading.h"
#include "mapper/pictures/sprite_sheet.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "platform/files.h"
#include "platform/game_places.h"
#include "services/text.h"

namespace huevox::mapper {

std::string leftAsNote(const Options& options) {
  if (!options.as && !options.paint) return "";
  std::string command;
  if (options.as) {
    command = typedHuevox2Command(*options.as);
  } else {
    // The whole choice: a paint's coverage is part of what it writes.
    std::vector<std::string> words = {"huevox2-map", "paint"};
    for (const std::string& colour : wordsOf(*options.paint)) words.push_back(colour);
    if (options.coverage) {
      words.push_back("--coverage");
      words.push_back(toUpper(*options.coverage));
    }
    command = typedCommandLine(words);
  }
  const std::string here = defaultMapName();
  if (options.map && !platform::sameFile(platform::resolveFileName(*options.map), here)) {
    return ", as this run would leave them with " + *options.map + " for " + here + ": " + command;
  }
  if (!options.map && !isHere(here)) {
    return ", as this run would leave them: " + typedCommandLine({"huevox2-map", "make"}) + " && " +
           command;
  }
  return ", as this run would leave them: " + command;
}

namespace {

// The map that --as and --paint read where there is one.
std::string mapNameOf(const Options& options) {
  return options.map ? platform::resolveFileName(*options.map) : defaultMapName();
}

// The plan of --as or --paint; an exit status when there is none (said why).
std::optional<int> chosenPlan(const Options& options, const Archive& archive, RecolourPlan& plan) {
  if (options.as) {
    const RunReading reading = readRun(*options.as);
    say("%s\n", visibleName(readingLine(*options.as, reading)).c_str());
    for (const std::string& warning : reading.warnings) complain("warning: " + warning);
    std::string refusal;
    const std::optional<RunSettings> settings = readRunWords(*options.as, refusal);
    if (!settings) {
      complain(refusal + "; nothing drawn or written");
      return kRefused;
    }
    plan = planFromSettings(*settings);
    return std::nullopt;
  }
  const auto palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) {
    complain(archive.name + " has no PLAYPAL lump of a whole palette to match colours in");
    return kRefused;
  }
  PaintChoice choice;
  std::string error;
  if (!readPaintChoice(wordsOf(*options.paint), options.coverage, *palette, choice, error)) {
    complain(error + "; nothing drawn or written");
    return kFailed;
  }
  sayPaintWarnings(choice, *palette, mapNameOf(options), archive.bytes, archive.sprites);
  plan = planOfChoice(choice, *palette);
  return std::nullopt;
}

}  // namespace

std::optional<int> leaveAsRun(const Options& options, Archive& archive) {
  if (options.as && options.paint) {
    complain("--as and --paint are two ways of choosing colours; give one of them");
    return kFailed;
  }
  if (options.coverage && !options.paint) {
    complain(
        "--coverage says what --paint recolours, and no --paint is given; nothing drawn or "
        "written");
    return kFailed;
  }
  if (!options.as && !options.paint) {
    if (!options.map) return std::nullopt;
    complain(
        "--map names the map for --as or --paint, and neither is given; nothing drawn or "
        "written");
    return kFailed;
  }
  RecolourPlan plan;
  if (auto status = chosenPlan(options, archive, plan)) return *status;
  std::string refusal;
  std::vector<unsigned char> map;
  std::string mapName;
  if (options.map || isHere(defaultMapName())) {
    mapName = mapNameOf(options);
    if (!readInput(mapName, map)) {
      return kFailed;
    }
  } else {
    MadeMap made = makePixelMap(archive.bytes, archive.sprites);
    if (!made.error.empty()) {
      complain(archive.name + ": " + made.error + "; nothing drawn or written");
      return kRefused;
    }
    map = std::move(made.bytes);
    mapName = "the map that make would write for " + archive.name;
  }
  if (!recolourAsRun(plan, map, archive.sprites, archive.bytes, refusal)) {
    complain(mapName + " on " + archive.name + ": " + refusal + "; nothing drawn or written");
    return kRefused;
  }
  return std::nullopt;
}

}  // namespace huevox::mapper
