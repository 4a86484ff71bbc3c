// paint: shade-keeping colours written into the archive in place by
// huevox2's own pass.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/probe.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/engine_hints.h"
#include "mapper/commands/paint_in_place.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/paint_look.h"
#include "mapper/paint/run_ends.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "platform/files.h"
#include "platform/game_places.h"
#include "recolour/coverage.h"
#include "recolour/pass.h"
#include "services/colour_text.h"
#include "services/numbered_files.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// Settles what a paint does to the palette indices, then either prints the result or has the
// recolouring pass write it. One PaintTarget carries the state: findPaintArchive fills in the
// archive's bytes and palette, checkPaintMap needs those and adds the map, the sprites and the
// anchor, and paintInPlace needs the anchor and gives up the bytes. The first two return an empty
// optional for "go on" and an exit status for "stop", which runPaint passes straight back. The
// list and the table branch off before checkPaintMap, so its refusals do not touch them.
std::string hexOf(const Rgb& rgb) {
  char text[8];
  // The # with six digits is seven characters, and the closing zero fills the eighth place of
  // text. The padding in %02X matters for small channels: 255, 128, 0 gives #FF8000, with both
  // zeros kept.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return text;
}

// Shows the plan as text and writes nothing to the archive. Table 1 of plan.bytes stands under the
// first colour's label and table 0 under the second's, so the columns run in the reverse order of
// the tables.
void printTable(const PaintChoice& choice, const Palette& palette, const std::string& archive) {
  const RecolourPlan plan = planOfChoice(choice, palette);
  say("paint %s, by the PLAYPAL of %s (the other base colours stay):\n",
      paintChoiceText(choice).c_str(), visibleName(archive).c_str());
  say("base         %-16s", choice.first.label.c_str());
  if (choice.second) say("  %s", choice.second->label.c_str());
  say("\n");
  for (int base = 0; base < 256; ++base) {
    const auto at = static_cast<std::size_t>(base);
    // An index is left out when both tables keep it and the coverage does not take it in. A
    // covered index that maps to itself is still printed, so 112 -> 112 inside the coverage reads
    // as a result and not as a gap.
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

// Each named colour, its value, in a line of cells what the suit's shades
// (lightest first) become on `palette` under it, and a swatch of the one
// most of its pixels show, by `counts`: how the suit looks in the game.
void printNamedColours(const Palette& palette, const PixelCounts& counts,
                       const std::string& archive) {
  say("The named colours, and the suit (base colours 112-127) each gives on the PLAYPAL of "
      "%s: its 16 shades, lightest first, then the one most of its pixels show:\n",
      visibleName(archive).c_str());
  ColourText text;
  const CoverageRule& suit = *findCoverage(Coverage::Suit);
  for (const NamedColour& named : namedColours()) {
    std::string error;
    // Precondition: readPaintColour must accept each name in namedColours(), since its result is
    // dereferenced without a test and error is not looked at.
    const PaintColour colour = *readPaintColour(named.name, palette, error);
    const PaintTable table = paintTable(colour, Coverage::Suit, palette);
    char head[32];
    // A name of up to eight letters makes a head of 8 + 1 + 7 + 2 = 18 characters, and the padding
    // lines the cells up from row to row. snprintf would cut a head of more than 31.
    std::snprintf(head, sizeof head, "%-8s %s  ", std::string(named.name).c_str(),
                  hexOf(colour.rgb).c_str());
    std::vector<ColourRun> line = {{head, std::nullopt, std::nullopt}};
    for (int base = suit.low; base <= suit.high; ++base) {
      line.push_back({"  ", std::nullopt, palette[table[static_cast<std::size_t>(base)]]});
    }
    const Rgb& shown = palette[static_cast<std::size_t>(mostShownIndex(table, counts))];
    line.push_back({"  ", std::nullopt, std::nullopt});
    line.push_back({"    ", std::nullopt, shown});
    line.push_back(
        {" " + hexOf(shown) + " " + colourName(toOklab(shown)), std::nullopt, std::nullopt});
    text.lines.push_back(line);
  }
  showColourText(text);
}

// paint --list, which takes nothing else.
int listNamedColours(const Options& options, const PaintTarget& target) {
  // This is reached once the archive has been found, so without an archive the user hears about
  // that first, even when --list was given with something it does not take.
  if (!options.operands.empty() || options.table || options.coverage) {
    complainOfUsage("paint --list takes no colour, --coverage or --table");
    return kFailed;
  }
  // target.sprites is still empty, because checkPaintMap has not run, so the sprites are looked up
  // afresh for the pixel counts.
  printNamedColours(
      target.palette,
      paintPixelCounts(defaultMapName(), target.bytes, findPlayerSprites(target.bytes)),
      target.archive);
  return kSuccess;
}

// Where the palette cannot give a colour of the choice, says so before
// anything is written.
void warnOfPaint(const PaintChoice& choice, const PaintTarget& target) {
  // Here too the map has not been read yet, so it is handed over by name and the sprites are found
  // from the bytes.
  sayPaintWarnings(choice, target.palette, defaultMapName(), target.bytes,
                   findPlayerSprites(target.bytes));
}
}  // namespace

// Fills archive, image, bytes and palette in that order, each from the one before. No archive, or
// one without a palette, is a refusal; a failed read is a failure. After either, the target is
// partly filled and must not go on to the next step.
std::optional<int> findPaintArchive(PaintTarget& target) {
  const std::optional<std::string> name = defaultArchiveName();
  if (!name) {
    complain(
        "no doom.wad or doom2.wad in the current directory: paint works where huevox2 "
        "runs; make one here: huevox2-map init");
    return kRefused;
  }
  target.archive = *name;
  if (!readArchiveLumps(target.archive, false, target.image)) return kFailed;
  // bytes is a view into image and not a copy, so image has to stay alive and unchanged for as
  // long as bytes is used. paintInPlace clears the two together for that reason.
  target.bytes = target.image.bytes();
  const auto palette = findPalette(target.bytes, readDirectory(target.bytes));
  if (!palette) {
    complain(target.archive + " has no PLAYPAL lump of a whole palette to match colours in");
    return kRefused;
  }
  target.palette = *palette;
  return std::nullopt;
}

// The map huevox2 reads, checked here first so that a refusal can say
// why (the pass checks it again before it writes): where the pass would
// find the player sprites of the archive.
std::optional<int> checkPaintMap(PaintTarget& target) {
  target.mapName = defaultMapName();
  // A map that is not there is a refusal with a hint on how to make one. A map that is there but
  // cannot be read gets past this test and ends as a failure in the next.
  if (!isHere(target.mapName)) {
    complain("no play.dat here to paint through; nothing written. Make it: huevox2-map make");
    return kRefused;
  }
  if (!readInput(target.mapName, target.map)) return kFailed;
  target.sprites = findPlayerSprites(target.bytes);
  const MapCheck check = checkPixelMap(target.bytes, target.sprites, target.map);
  if (!check.anchorFound) {
    complain(target.archive +
             " has no PLAYA1 lump, so huevox2 would not run on it; nothing written");
    return kRefused;
  }
  if (check.bad) {
    complain(target.mapName + " does not fit " + target.archive + ": record " +
             std::to_string(check.bad->number) + " targets byte " +
             std::to_string(check.bad->target) + ", " + check.bad->why + "; nothing written");
    return kRefused;
  }
  // A two-way choice: a name equal to the resolved doom.wad gives DoomWad, and another name gives
  // Doom2Wad. It rests on both names having been resolved alike, or a doom.wad would be taken for
  // the other kind. The delta is taken over here as well, after the check has found the anchor and
  // no bad record.
  target.anchor.archive =
      target.archive == platform::resolveFileName(archiveFileName(ArchiveKind::DoomWad))
          ? ArchiveKind::DoomWad
          : ArchiveKind::Doom2Wad;
  target.anchor.delta = static_cast<double>(check.delta);
  return std::nullopt;
}

// The pass's screen output has no console to go to, so what it meets is
// said here.
int paintInPlace(const RecolourPlan& plan, PaintTarget& target) {
  // The view is dropped before the image it looks into, so it does not refer to released memory.
  // The archive's name is not cleared, which keeps the reference below valid; a caller must not
  // read target.bytes after this call.
  target.bytes = {};
  target.image = {};
  const std::string& name = target.archive;
  // endOfRun gives a value when the pass ended early and none when it ran through, so this block
  // is the failure path and falling past it is success.
  if (const auto end = endOfRun([&] { applyPlan(plan, target.anchor); })) {
    if (end->code == errors::kPermissionDenied) {
      switch (lockRefusedBy()) {
        case LockHolder::Reader:
          complain("another program is reading " + name +
                   " (it holds a reader's lock); nothing written, try again once it is done");
          break;
        case LockHolder::Writer:
          complain(name + " is open for writing elsewhere (a huevox2 run?); nothing written");
          break;
        case LockHolder::Nobody:
          complain(name + " may not be written: " + messageText(end->code) + "; nothing written");
          break;
      }
      return kRefused;
    }
    // Code 0 is no success here: the pass ended the run without a system error. As checkPaintMap
    // had accepted the map a moment before, this is put down to a map that has changed since.
    if (end->code == 0) {
      complain("play.dat does not fit " + name + " (it changed while paint ran); nothing written");
      return kRefused;
    }
    if (!isHere(target.mapName)) {
      // The pass found no map to read: the map, not the archive, is missing.
      complain(visibleName(target.mapName) +
               " is no longer here to paint through; nothing written");
      return kRefused;
    }
    // For the remaining codes the message does not promise that nothing was written, and the
    // status is kFailed, not kRefused.
    complain(name + ": " + messageText(end->code));
    return kFailed;
  }
  return kSuccess;
}

// The order of the steps matters. The archive comes before the choice, because colours are matched
// in its palette; the warnings come before --table branches off, so both the table and the write
// get them; the map check stands last, since the steps before it do not use its results.
int runPaint(const Options& options) {
  if (options.operands.empty() && !options.list) {
    // What a shell leaves of an unquoted '#FF8000': the # begins a comment.
    complainOfUsage(std::string("paint needs a colour (") + platform::systemWords().hashQuotes +
                    ")");
    return kFailed;
  }
  PaintTarget target;
  if (auto status = findPaintArchive(target)) return *status;
  if (options.list) return listNamedColours(options, target);
  PaintChoice choice;
  std::string error;
  if (!readPaintChoice(options.operands, options.coverage, target.palette, choice, error)) {
    complain(error + "; nothing written");
    return kFailed;
  }
  warnOfPaint(choice, target);
  if (options.table) {
    printTable(choice, target.palette, target.archive);
    return kSuccess;
  }
  if (auto status = checkPaintMap(target)) return *status;
  // The plan is made from target.palette while the arguments are evaluated, before paintInPlace
  // clears the bytes. The palette is held by value in the target, so it outlasts them in any case.
  if (const int status = paintInPlace(planOfChoice(choice, target.palette), target);
      status != kSuccess) {
    return status;
  }
  say("%s: %s, through %s.\nUndo it: huevox2 R\n", visibleName(target.archive).c_str(),
      paintChoiceText(choice).c_str(), visibleName(target.mapName).c_str());
  // The line goes through %s and not in as the format itself, so a percent sign in the archive's
  // name is printed as it stands.
  say("%s", paintedPlayLine(visibleName(target.archive)).c_str());
  return kSuccess;
}

}  // namespace huevox::mapper
