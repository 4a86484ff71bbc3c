// init, make and check: the folder huevox2 runs in and the pixel maps.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/probe.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/output_files.h"
#include "mapper/engine/in_game.h"
#include "mapper/games/archive_search.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/paint/as_run.h"
#include "recolour/pixel_map.h"
#include "services/game_places.h"
#include "services/numbered_files.h"
#include "services/program_io.h"
#include "services/programs.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

unsigned long long wide(std::uint64_t value) {
  return static_cast<unsigned long long>(value);
}

bool hasLump(const std::vector<WadLump>& lumps, const char* name) {
  for (const WadLump& lump : lumps) {
    if (lump.name == name) return true;
  }
  return false;
}

// The engine as a player would type it: where it is found (Debian puts it
// in /usr/games, which root's PATH lacks), else its bare name.
std::string engineCommand() {
  const InGameRequest defaults;
  const auto found = findProgram(defaults.engine, defaults.engineAlsoIn);
  if (!found) return defaults.engine;
  for (char c : *found) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-';
    if (!plain) return defaults.engine;
  }
  return *found;
}

// The examples quoted as this system's shell quotes.
void printNextSteps(const std::string& archive) {
  const char q = systemWords().quote;
  constexpr std::size_t kColumn = 39;
  const std::string play = engineCommand() + " -iwad " + archive;
  const char* inGame = systemWords().inGameOffered ? "  huevox2-map show --in-game           the "
                                                     "marine as the engine draws it (in-game.png)\n"
                                                   : "";
  say("Next:\n"
      "  huevox2-map palette                  the colour numbers (palette.png)\n"
      "  huevox2-map show --as %cC S 176 200%c  how a choice would look (sprites.png)\n"
      "  huevox2 C S 176 200                  recolour %s in place (huevox2 R undoes it)\n"
      "%s"
      "  %s%splay it\n"
      "  huevox2-map pwad -o marine.wad --as %cC S 176 200%c\n"
      "                                       or leave %s alone: a PWAD for -file\n",
      q, q, archive.c_str(), inGame, play.c_str(),
      play.size() + 3 <= kColumn ? std::string(kColumn - 2 - play.size(), ' ').c_str()
                                 : (std::string("\n") + std::string(kColumn, ' ')).c_str(),
      q, q, archive.c_str());
}

// The words of a refusal to replace the map in `mapName`, which may be the
// only record of the archive's original colours: its player sprite pixels
// are not all in the colours that map records, or the map cannot say
// (unreadable, cut, damaged, made for another archive). Empty when the map
// records the colours that are there now. The status to end with goes in
// `status`.
std::string recordedColoursLost(const Archive& archive, const std::string& mapName, int& status) {
  const std::string overriding =
      "; nothing written (--accept-recoloured takes the present colours as the original ones)";
  std::vector<unsigned char> map;
  std::string error;
  if (!readWholeFile(mapName, map, error)) {
    status = kFailed;
    return "cannot read " + mapName + " to tell whether " + archive.name +
           " is recoloured: " + error + overriding;
  }
  status = kRefused;
  const std::string cannotTell = "cannot tell whether " + archive.name + " is recoloured: ";
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
  if (map.size() % static_cast<std::size_t>(kRecordSize) != 0) {
    return cannotTell + mapName + " ends inside a record (is it cut short?)" + overriding;
  }
  if (!check.fits()) {
    return cannotTell + mapName + " does not fit it (record " + std::to_string(check.bad->number) +
           " targets byte " + std::to_string(check.bad->target) + ", " + check.bad->why + ")" +
           overriding;
  }
  if (check.differing != 0) {
    return archive.name + " is recoloured: " + countOf(check.differing, "player sprite pixel") +
           (check.differing == 1 ? " differs" : " differ") + " from the original colours that " +
           mapName + " records. Run " + typedCommand("huevox2 R") + " first to put them back" +
           overriding;
  }
  if (check.missed() != 0) {
    return cannotTell + mapName + " leaves out " + countOf(check.missed(), "player sprite pixel") +
           " (is it cut short?)" + overriding;
  }
  return "";
}

// "$DOOMWADDIR (/a), Steam (/b), ...": where init looked, each place once.
std::string placesText(const std::vector<SearchPlace>& places) {
  std::string text;
  for (const SearchPlace& place : places) {
    text += text.empty() ? "" : ", ";
    text += place.where == place.folder ? place.folder : place.where + " (" + place.folder + ")";
  }
  return text;
}

int listArchives(const std::vector<FoundArchive>& found, const std::vector<SearchPlace>& places) {
  if (places.empty()) {
    say("No game archive found, and no place to look in (%s).\n", systemWords().freedoomInstall);
    return kRefused;
  }
  if (found.empty()) {
    say("No game archive found. Looked in:\n");
    for (const SearchPlace& place : places) {
      say("  %s  (%s)\n", place.folder.c_str(), place.where.c_str());
    }
    return kRefused;
  }
  say("Game archives found, in the order init takes them:\n");
  for (std::size_t i = 0; i < found.size(); ++i) {
    say("%3zu. %s\n     %s, from %s\n", i + 1, found[i].path.c_str(), found[i].edition->name,
        found[i].where.c_str());
  }
  say("init takes the first; %s takes another.\n",
      typedCommand("huevox2-map init ARCHIVE").c_str());
  return kSuccess;
}

// Which of the archives found init takes, and how to take another.
void printTaken(const std::vector<FoundArchive>& found) {
  const FoundArchive& first = found.front();
  if (found.size() == 1) {
    say("Found %s (%s, from %s).\n", first.path.c_str(), first.edition->name, first.where.c_str());
    return;
  }
  say("Found %zu game archives; taking the first, %s (%s, from %s).\n"
      "%s lists them; %s takes another.\n",
      found.size(), first.path.c_str(), first.edition->name, first.where.c_str(),
      typedCommand("huevox2-map init --list").c_str(),
      typedCommand("huevox2-map init ARCHIVE").c_str());
}

// Whether `present` is `original` recoloured by huevox2 through the map
// here: what 'huevox2 R' would leave of it, worked out in memory by the
// run's own rules, is `original` byte for byte.
bool isRecolouredCopy(const std::vector<unsigned char>& present,
                      const std::vector<unsigned char>& original) {
  if (present.size() != original.size()) return false;
  std::vector<unsigned char> map;
  std::string error;
  const std::string mapName = defaultMapName();
  if (!canOpenForReading(mapName) || !readWholeFile(mapName, map, error)) return false;
  std::string refusal;
  const std::optional<RunSettings> reset = readRunWords("R", refusal);
  if (!reset) return false;
  std::vector<unsigned char> restored = present;
  return recolourAsRun(planFromSettings(*reset), map, findPlayerSprites(present), restored,
                       refusal) &&
         restored == original;
}

}  // namespace

int runInit(const Options& options) {
  if (options.list && !options.operands.empty()) {
    complainOfUsage("init --list lists what init finds; it takes no ARCHIVE");
    return kFailed;
  }
  std::string source;
  if (!options.operands.empty()) {
    source = options.operands[0];
  } else {
    const bool windowsPlaces = systemWords().windowsPlaces;
    const std::vector<SearchPlace> places =
        searchPlaces(processEnvironment, registeredStoreFolders(), windowsPlaces);
    const std::vector<FoundArchive> found = findArchives(places, windowsPlaces);
    if (options.list) return listArchives(found, places);
    if (found.empty()) {
      complain("no game archive found" +
               (places.empty() ? std::string(", and no place to look in")
                               : " in " + placesText(places)) +
               " (" + systemWords().freedoomInstall + ", or name an archive)");
      return kRefused;
    }
    source = found.front().path;
    printTaken(found);
  }
  Archive archive;
  archive.name = source;
  std::string error;
  if (!readWholeFile(source, archive.bytes, error)) {
    complain(cannotRead(source, error));
    return kFailed;
  }
  const std::vector<WadLump> lumps = readDirectory(archive.bytes);
  const char* target = hasLump(lumps, "MAP01")  ? archiveFileName(ArchiveKind::Doom2Wad)
                       : hasLump(lumps, "E1M1") ? archiveFileName(ArchiveKind::DoomWad)
                                                : nullptr;
  if (target == nullptr) {
    complain(source + " has neither MAP01 nor E1M1, so it is no game archive that huevox2 knows");
    return kRefused;
  }
  std::string here;
  if (!currentDirectoryName(here, error)) {
    complain("filesystem error: cannot get current path: " + error);
    return kFailed;
  }
  const std::string sourceFolder = absoluteFolderOf(source, here);
  if (folderLiesWithin(here, sourceFolder)) {
    complain("this folder lies in " + sourceFolder +
             ", where the archive comes from; run init in a folder of its own (nothing written)");
    return kRefused;
  }

  // huevox2 takes doom.wad before doom2.wad: any archive of either name
  // here must be the one init would put here, or huevox2 could patch the
  // wrong one with this map.
  bool archiveHere = false;
  for (const ArchiveNames& names : kArchives) {
    const std::string name = names.opened;
    const std::string present = resolveUserName(name);
    if (!isHere(present)) continue;
    std::vector<unsigned char> bytes;
    if (!readWholeFile(present, bytes, error)) {
      complain(cannotRead(present, error) + " (nothing written)");
      return kFailed;
    }
    const bool same = name == target && bytes == archive.bytes;
    if (!same && name == target && isRecolouredCopy(bytes, archive.bytes)) {
      say("%s here is the copy of %s, recoloured; %s brings back the original. "
          "Nothing to do.\n",
          present.c_str(), source.c_str(), typedCommand("huevox2 R").c_str());
      return kSuccess;
    }
    if (!same) {
      complain(present + " is already here and is not a copy of " + source +
               "; nothing written (huevox2-map make maps the archive that is here)");
      return kRefused;
    }
    archiveHere = true;
  }
  const std::string mapName = defaultMapName();
  const bool mapHere = isHere(mapName);
  if (archiveHere && mapHere) {
    say("Nothing to do: %s and %s are already here.\n", target, mapName.c_str());
    printNextSteps(target);
    return kSuccess;
  }

  archive.sprites = findPlayerSprites(archive.bytes);
  MadeMap made;
  if (!mapHere) {
    made = makePixelMap(archive.bytes, archive.sprites);
    if (made.error.empty() && made.summary.records == 0) {
      made.error = "no player sprite reads as a picture";
    }
    if (!made.error.empty()) {
      complain(source + ": " + made.error + "; nothing written");
      return kRefused;
    }
  }
  const OutputRules rules = outputRules(options, source);
  if (!archiveHere) {
    if (int status = writeOutput(rules, target, archive.bytes, OutputKind::Other);
        status != kSuccess) {
      return status;
    }
    say("Copied %s to %s, the name huevox2 looks for.\n", source.c_str(), target);
  } else {
    say("%s is already here.\n", target);
  }
  if (mapHere) {
    say("%s is already here (kept; huevox2-map check tells whether it fits).\n", mapName.c_str());
  } else {
    if (int status = writeOutput(rules, mapName, made.bytes, OutputKind::Map); status != kSuccess) {
      return status;
    }
    say("Made %s: %llu pixels of %s.\n", mapName.c_str(), wide(made.summary.records),
        countOf(made.summary.sprites, "player sprite").c_str());
  }
  printNextSteps(target);
  return kSuccess;
}

int runMake(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  // Found ignoring case, as huevox2 finds its files: "-o PLAY.DAT" is play.dat.
  const std::string output = options.output ? resolveUserName(*options.output) : defaultMapName();
  const OutputRules rules = outputRules(options, archive.name);
  if (auto status = refuseKeptFile(rules, output, OutputKind::Map)) return *status;
  MadeMap made;
  {
    Progress progress("Mapping sprite", archive.sprites.size());
    made = makePixelMap(archive.bytes, archive.sprites,
                        [&](std::size_t done, std::size_t) { progress.step(done); });
  }
  if (!made.error.empty()) {
    complain(archive.name + ": " + made.error + "; no map written");
    return kRefused;
  }
  const MapSummary& s = made.summary;
  if (s.records == 0) {
    complain(archive.name + ": no player sprite reads as a picture; no map written");
    return kRefused;
  }
  // A map made from a recoloured archive would record the new colours as
  // the original ones, and the map it replaces is the only record of those.
  if (options.force && !options.acceptRecoloured && entryExists(output)) {
    int status = kSuccess;
    if (const std::string lost = recordedColoursLost(archive, output, status); !lost.empty()) {
      complain(lost);
      return status;
    }
  }
  if (int status = writeOutput(rules, output, made.bytes, OutputKind::Map); status != kSuccess) {
    return status;
  }
  say("%s: the map fits this archive, shifted by %lld bytes (PLAYA1 at byte %lld)\n",
      archive.name.c_str(), static_cast<long long>(s.delta),
      static_cast<long long>(s.anchorOffset));
  say("Player sprites: %zu (%zu sharing the picture of an earlier one)\n", s.sprites,
      s.sharedSprites);
  say("Pixels: %llu records written to %s\n", wide(s.records), output.c_str());
  for (const std::string& line : rangeSummaryLines(s)) say("%s\n", line.c_str());
  say("Left out (index 255, which a record cannot hold): %llu\n", wide(s.leftOut));
  return kSuccess;
}

int runCheck(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::string mapName =
      options.operands.size() > 1 ? resolveUserName(options.operands[1]) : defaultMapName();
  std::vector<unsigned char> map;
  std::string error;
  if (!readWholeFile(mapName, map, error)) {
    complain(cannotRead(mapName, error));
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
  if (!check.anchorFound) {
    say("%s does not fit %s: the archive has no PLAYA1 lump\n", mapName.c_str(),
        archive.name.c_str());
    return kRefused;
  }
  if (check.bad) {
    say("%s does not fit %s: record %llu targets byte %lld, %s\n", mapName.c_str(),
        archive.name.c_str(), wide(check.bad->number), static_cast<long long>(check.bad->target),
        check.bad->why.c_str());
    say("Records: %llu naming pixels up to that one; player sprites: %zu\n", wide(check.records),
        check.sprites);
    return kRefused;
  }
  say("%s fits %s: %llu records on %s, shifted by %lld bytes\n", mapName.c_str(),
      archive.name.c_str(), wide(check.records), countOf(check.sprites, "player sprite").c_str(),
      static_cast<long long>(check.delta));
  if (check.ignored != 0) {
    say("Records with a position of 0 or less, which name no pixel: %llu\n", wide(check.ignored));
  }
  say("The map covers %llu of the archive's %llu player sprite pixels", wide(check.covered),
      wide(check.pixels));
  if (check.uncoverable != 0) {
    say(" (%llu more of index 255, which no record can hold)", wide(check.uncoverable));
  }
  say("\n");
  say("Pixels not in their original colour: %llu\n", wide(check.differing));
  if (check.missed() != 0) {
    say("Warning: player sprite pixels that %s leaves out: %llu; a run leaves them as "
        "they are (is the map cut short?)\n",
        mapName.c_str(), wide(check.missed()));
    return kRefused;
  }
  return kSuccess;
}

}  // namespace huevox::mapper
