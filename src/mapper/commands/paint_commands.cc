// paint and explain: shade-keeping colours written into the archive in
// place by huevox2's own pass, and huevox2's words said back.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/probe.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/engine_hints.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/paint_look.h"
#include "mapper/paint/run_reading.h"
#include "recolour/coverage.h"
#include "recolour/pass.h"
#include "services/numbered_files.h"
#include "services/program_io.h"
#include "services/run_end.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// Carries out two commands: paint recolours the archive in the current directory or prints what it
// would do, and explain prints what readRun makes of its operands. For paint, readArchiveHere
// fills an Archive and a palette that the later steps share, and the choice of colours is then
// read against that palette. A list or a table ends there; otherwise paintThroughMap checks
// play.dat against the archive, empties the Archive and calls paintInPlace. An exit status from a
// step ends the command, and an empty optional lets it go on.
std::string hexOf(const Rgb& rgb) {
  char text[8];
  // A channel of 5 is printed as 05, so a colour takes seven characters and the closing zero the
  // eighth.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return text;
}

// The heading puts the first colour's label before the second's, and the rows follow it by reading
// plan.bytes[1] before plan.bytes[0]. Swapping the two would put the results under the wrong
// label.
void printTable(const PaintChoice& choice, const Palette& palette, const std::string& archive) {
  const RecolourPlan plan = planOfChoice(choice, palette);
  say("paint %s, by the PLAYPAL of %s (the other base colours stay):\n",
      paintChoiceText(choice).c_str(), archive.c_str());
  say("base         %-16s", choice.first.label.c_str());
  if (choice.second) say("  %s", choice.second->label.c_str());
  say("\n");
  for (int base = 0; base < 256; ++base) {
    const auto at = static_cast<std::size_t>(base);
    // All three tests must hold for an index to be skipped. With both tables giving 4 for base 4,
    // the row is left out when 4 lies outside the coverage and printed when it lies inside; an
    // index that either table changes is printed in both cases.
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

// Each named colour, its value, and in a line of cells what the suit's
// shades (lightest first) become on `palette` under it.
void printNamedColours(const Palette& palette, const std::string& archive) {
  say("The named colours, and the suit (base colours 112-127) each gives on the PLAYPAL of "
      "%s:\n",
      archive.c_str());
  ColourText text;
  for (const NamedColour& named : namedColours()) {
    std::string error;
    // The result is dereferenced at once, so a name added to namedColours() must be one that
    // readPaintColour accepts.
    const PaintColour colour = *readPaintColour(named.name, palette, error);
    const PaintTable table = paintTable(colour, Coverage::Suit, palette);
    char head[32];
    std::snprintf(head, sizeof head, "%-8s %s  ", std::string(named.name).c_str(),
                  hexOf(colour.rgb).c_str());
    std::vector<ColourRun> line = {{head, std::nullopt, std::nullopt}};
    const CoverageRule& suit = *findCoverage(Coverage::Suit);
    // Both ends of the range belong to it: the 112-127 of the heading gives 127 - 112 + 1 = 16
    // cells, one for each shade.
    for (int base = suit.low; base <= suit.high; ++base) {
      line.push_back({"  ", std::nullopt, palette[table[static_cast<std::size_t>(base)]]});
    }
    text.lines.push_back(line);
  }
  showColourText(text);
}

// Runs huevox2's own pass with `plan` on the archive here; the pass's
// screen output has no console to go to, so what it meets is said here.
int paintInPlace(const RecolourPlan& plan, const SpriteAnchor& anchor, const std::string& name) {
  // applyPlan tells of an early end by throwing RunEnded, and that is turned into a message and a
  // status here. Exceptions of other types are not caught and pass on to the caller.
  try {
    applyPlan(plan, anchor);
  } catch (const RunEnded& end) {
    // The throw has left the pass part of the way through, perhaps with files still open, so they
    // are closed before the outcome is reported.
    closeAllFiles();
    if (end.code == errors::kPermissionDenied) {
      complain(name + " is open for writing elsewhere (a huevox2 run?), or may not be written: " +
               messageText(end.code) + "; nothing written");
      return kRefused;
    }
    // An end with code 0 carries no system error to name. The map had passed its check just
    // before, so the message says that it changed in between.
    if (end.code == 0) {
      complain("play.dat does not fit " + name + " (it changed while paint ran); nothing written");
      return kRefused;
    }
    // What is left is reported as a failure under the system's own text, with no word on whether
    // the archive was written to.
    complain(name + ": " + messageText(end.code));
    return kFailed;
  }
  return kSuccess;
}

// The archive here and its palette; an exit status when there is none
// (said why).
std::optional<int> readArchiveHere(Archive& archive, std::optional<Palette>& palette) {
  // Fills archive and palette for the steps that follow. Having no archive or no palette gives
  // kRefused, and an archive that cannot be read gives kFailed. The palette may be dereferenced
  // only after this has returned an empty optional.
  const std::optional<std::string> name = defaultArchiveName();
  if (!name) {
    complain(
        "no doom.wad or doom2.wad in the current directory: paint works where huevox2 "
        "runs (try 'huevox2-map init')");
    return kRefused;
  }
  archive.name = *name;
  std::string error;
  if (!readWholeFile(archive.name, archive.bytes, error)) {
    complain("cannot read " + archive.name + ": " + error);
    return kFailed;
  }
  palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) {
    complain(archive.name + " has no PLAYPAL lump of a whole palette to match colours in");
    return kRefused;
  }
  // The sprites are found once here and used twice later: for the pixel counts behind the warnings
  // and for checking the map.
  archive.sprites = findPlayerSprites(archive.bytes);
  return std::nullopt;
}

// Writes `choice` into the archive here through play.dat; the map is
// checked here first so that a refusal can say why, and the pass checks
// it again before it writes.
int paintThroughMap(const PaintChoice& choice, const Palette& palette, Archive& archive) {
  const std::string mapName = defaultMapName();
  std::vector<unsigned char> map;
  std::string error;
  // Trying to open the map first tells a missing one, which is a refusal with advice, from one
  // that opens but fails while it is read, which is a failure with the reason.
  if (!canOpenForReading(mapName)) {
    complain(
        "no play.dat here to paint through (make it with 'huevox2-map make'); nothing "
        "written");
    return kRefused;
  }
  if (!readWholeFile(mapName, map, error)) {
    complain("cannot read " + mapName + ": " + error);
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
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
  SpriteAnchor anchor;
  // Whatever does not equal the resolved doom.wad counts as Doom2Wad, so archive.name must be in
  // the same resolved form for the comparison to hold.
  anchor.archive = archive.name == resolveFileName(archiveFileName(ArchiveKind::DoomWad))
                       ? ArchiveKind::DoomWad
                       : ArchiveKind::Doom2Wad;
  anchor.delta = static_cast<double>(check.delta);
  const RecolourPlan plan = planOfChoice(choice, palette);
  const std::string name = archive.name;
  // Gives up the archive's bytes before the pass opens the file. The name and the sprites go too,
  // so the name is copied just above, and the anchor has been filled in by now. As archive is a
  // reference, the caller's copy is empty from here on.
  archive = {};
  if (const int status = paintInPlace(plan, anchor, name); status != kSuccess) return status;
  say("%s: %s, through %s; 'huevox2 R' puts the original colours back.\n", name.c_str(),
      paintChoiceText(choice).c_str(), mapName.c_str());
  say("%s", paintedPlayLine(name).c_str());
  return kSuccess;
}

}  // namespace

int runPaint(const Options& options) {
  if (options.operands.empty() && !options.list) {
    // What a shell leaves of an unquoted '#FF8000': the # begins a comment.
    const char q = systemWords().quote;
    complainOfUsage(std::string("paint needs a colour (a colour in #RRGGBB needs quotes, ") + q +
                    "#FF8000" + q + ": unquoted, a shell takes the # for a comment)");
    return kFailed;
  }
  Archive archive;
  std::optional<Palette> palette;
  if (auto status = readArchiveHere(archive, palette)) return *status;
  // The list waits for the archive because its cells are drawn from the palette, and comes before
  // the choice is read because it takes no colour.
  if (options.list) {
    if (!options.operands.empty() || options.table || options.coverage) {
      complainOfUsage("paint --list takes no colour, --coverage or --table");
      return kFailed;
    }
    printNamedColours(*palette, archive.name);
    return kSuccess;
  }
  PaintChoice choice;
  std::string error;
  if (!readPaintChoice(options.operands, options.coverage, *palette, choice, error)) {
    complain(error + "; nothing written");
    return kFailed;
  }
  // Warnings do not stop the command. They come before the branch for --table, so the table is
  // preceded by the same warnings as a write.
  for (const std::string& warning :
       paintWarnings(choice, *palette, basePixelCounts(archive.bytes, archive.sprites))) {
    complain("warning: " + warning);
  }
  if (options.table) {
    printTable(choice, *palette, archive.name);
    return kSuccess;
  }
  return paintThroughMap(choice, *palette, archive);
}

// Puts the operands back together into one string, as they stood before the shell split them, and
// has readRun interpret it. Warnings in the reading are printed but leave the status at kSuccess.
int runExplain(const Options& options) {
  std::string words;
  for (const std::string& operand : options.operands) {
    // A blank goes in front of an operand once words holds something, so a, b, c become "a b c"
    // with none at the start. An empty first operand adds nothing, not even a blank before the
    // next.
    words += words.empty() ? "" : " ";
    words += operand;
  }
  const RunReading reading = readRun(words);
  say("huevox2 %s reads:\n", ("'" + words + "'").c_str());
  for (const std::string& line : reading.lines) say("  %s\n", line.c_str());
  for (const std::string& warning : reading.warnings) {
    say("Warning: %s\n", warning.c_str());
  }
  return kSuccess;
}

}  // namespace huevox::mapper
