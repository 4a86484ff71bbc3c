// paint: shade-keeping colours written into the archive in place by
// huevox2's own pass.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/probe.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/run_ends.h"
#include "platform/files.h"
#include "platform/game_places.h"
#include "recolour/coverage.h"
#include "recolour/pass.h"
#include "services/numbered_files.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

std::string hexOf(const Rgb& rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return text;
}

void printTable(const PaintChoice& choice, const Palette& palette, const std::string& archive) {
  const RecolourPlan plan = planOfChoice(choice, palette);
  say("paint %s, by the PLAYPAL of %s (the other base colours stay):\n",
      paintChoiceText(choice).c_str(), visibleName(archive).c_str());
  say("base         %-16s", choice.first.label.c_str());
  if (choice.second) say("  %s", choice.second->label.c_str());
  say("\n");
  for (int base = 0; base < 256; ++base) {
    const auto at = static_cast<std::size_t>(base);
    if (plan.bytes[0][at] == base && plan.bytes[1][at] == base &&
        !paintRecolours(choice.coverage, base)) {
      continue;
    }
    say("%3d %s -> %3d %s", base, hexOf(palette[at]).c_str(), plan.bytes[1][at],
        hexOf(palette[plan.bytes[1][at]]).c_str());
    if (choice.second) {
      say("   %3d %s", plan.bytes[0][at], hexOf(palette[plan.bytes[0][at]]).c_str());
    }
    say("\n");
  }
}

// Runs huevox2's own pass with `plan` on the archive here; the pass's
// screen output has no console to go to, so what it meets is said here.
int paintInPlace(const RecolourPlan& plan, const SpriteAnchor& anchor, const std::string& name) {
  if (const auto end = endOfRun([&] { applyPlan(plan, anchor); })) {
    if (end->code == errors::kPermissionDenied) {
      complain(name + " is open for writing elsewhere (a huevox2 run?), or may not be written: " +
               messageText(end->code) + "; nothing written");
      return kRefused;
    }
    if (end->code == 0) {
      complain("play.dat does not fit " + name + " (it changed while paint ran); nothing written");
      return kRefused;
    }
    complain(name + ": " + messageText(end->code));
    return kFailed;
  }
  return kSuccess;
}

// The map huevox2 reads, checked here first so that a refusal can say
// why (the pass checks it again before it writes): where the pass would
// find the player sprites of the archive. The status of a refusal, said.
std::optional<int> anchorThroughMap(const Archive& archive, SpriteAnchor& anchor) {
  const std::string mapName = defaultMapName();
  std::vector<unsigned char> map;
  if (!isHere(mapName)) {
    complain("no play.dat here to paint through (make it with " +
             platform::typedCommand("huevox2-map make") + "); nothing written");
    return kRefused;
  }
  if (!readInput(mapName, map)) {
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, findPlayerSprites(archive.bytes), map);
  if (!check.anchorFound) {
    complain(archive.name + " has no PLAYA1 lump, so huevox2 would not run on it; nothing written");
    return kRefused;
  }
  if (check.bad) {
    complain(mapName + " does not fit " + archive.name + ": record " +
             std::to_string(check.bad->number) + " targets byte " +
             std::to_string(check.bad->target) + ", " + check.bad->why + "; nothing written");
    return kRefused;
  }
  anchor.archive = archive.name == platform::resolveFileName(archiveFileName(ArchiveKind::DoomWad))
                       ? ArchiveKind::DoomWad
                       : ArchiveKind::Doom2Wad;
  anchor.delta = static_cast<double>(check.delta);
  return std::nullopt;
}

}  // namespace

int runPaint(const Options& options) {
  const std::optional<std::string> name = defaultArchiveName();
  if (!name) {
    complain(
        "no doom.wad or doom2.wad in the current directory: paint works where huevox2 "
        "runs (try " +
        platform::typedCommand("huevox2-map init") + ")");
    return kRefused;
  }
  Archive archive;
  archive.name = *name;
  std::string error;
  if (!readInput(archive.name, archive.bytes)) {
    return kFailed;
  }
  const auto palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) {
    complain(archive.name + " has no PLAYPAL lump of a whole palette to match colours in");
    return kRefused;
  }
  PaintChoice choice;
  if (!readPaintChoice(options.operands, options.coverage, *palette, choice, error)) {
    complain(error + "; nothing written");
    return kFailed;
  }
  if (options.table) {
    printTable(choice, *palette, archive.name);
    return kSuccess;
  }
  SpriteAnchor anchor;
  if (auto status = anchorThroughMap(archive, anchor)) return *status;
  const RecolourPlan plan = planOfChoice(choice, *palette);
  archive = {};
  if (const int status = paintInPlace(plan, anchor, *name); status != kSuccess) return status;
  say("%s: %s, through %s; %s puts the original colours back.\n", visibleName(*name).c_str(),
      paintChoiceText(choice).c_str(), visibleName(defaultMapName()).c_str(),
      platform::typedCommand("huevox2 R").c_str());
  return kSuccess;
}

}  // namespace huevox::mapper
