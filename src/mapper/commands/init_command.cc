// init: a folder that huevox2 runs in, from a game archive found or named.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/edition.h"
#include "archive/probe.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/engine_hints.h"
#include "mapper/engine/in_game.h"
#include "mapper/games/archive_search.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/paint/as_run.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"
#include "platform/files.h"
#include "platform/game_places.h"
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"
#include "services/programs.h"
#include "services/text.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

bool hasLump(const std::vector<WadLump>& lumps, const char* name) {
  for (const WadLump& lump : lumps) {
    if (lump.name == name) return true;
  }
  return false;
}

// The examples quoted as this system's shell quotes.
void printNextSteps(const std::string& archive) {
  const char q = platform::systemWords().quote;
  constexpr std::size_t kColumn = 39;
  const std::string play = typedCommandLine({engineCommand(), "-iwad", archive});
  const char* inGame = platform::systemWords().inGameOffered
                           ? "  huevox2-map show --in-game           the marine as the engine "
                             "draws it (in-game.png)\n"
                           : "";
  say("Next:\n"
      "  huevox2-map pick                     choose a colour by looking, and paint it\n"
      "  huevox2-map palette                  the colour numbers (palette.png)\n"
      "  huevox2-map show --as %cC S 176 200%c  how a choice would look (sprites.png)\n"
      "  huevox2 C S 176 200                  recolour %s in place (huevox2 R undoes it)\n"
      "%s"
      "  %s%splay it\n"
      "  huevox2-map pwad -o marine.wad --as %cC S 176 200%c\n"
      "                                       or leave %s alone: a PWAD, loaded with\n"
      "                                       %s\n",
      q, q, visibleName(archive).c_str(), inGame, play.c_str(),
      play.size() + 3 <= kColumn ? std::string(kColumn - 2 - play.size(), ' ').c_str()
                                 : (std::string("\n") + std::string(kColumn, ' ')).c_str(),
      q, q, visibleName(archive).c_str(), switchesInShort().c_str());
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

// Each folder the user named in a variable that is no folder, by its name
// as written there, so that a mistyped one is seen.
void sayNamedNonFolders(const std::vector<SearchPlace>& places) {
  for (const SearchPlace& place : places) {
    if (place.written.empty() || platform::isFolder(place.folder)) continue;
    say("%s names no folder: %s\n", visibleName(place.where).c_str(),
        visibleName(place.written).c_str());
  }
}

int listArchives(const std::vector<FoundArchive>& found, const std::vector<SearchPlace>& places) {
  sayNamedNonFolders(places);
  if (places.empty()) {
    say("No game archive found, and no place to look in (%s).\n",
        platform::systemWords().freedoomInstall);
    return kRefused;
  }
  if (found.empty()) {
    say("No game archive found. Looked in:\n");
    for (const SearchPlace& place : places) {
      say("  %s  (%s)\n", visibleName(place.folder).c_str(), visibleName(place.where).c_str());
    }
    return kRefused;
  }
  say("Game archives found, in the order init takes them:\n");
  for (std::size_t i = 0; i < found.size(); ++i) {
    say("%3zu. %s\n     %s, from %s\n", i + 1, visibleName(found[i].path).c_str(),
        found[i].edition->name, visibleName(found[i].where).c_str());
  }
  say("init takes the first; to take another: huevox2-map init ARCHIVE\n");
  return kSuccess;
}

// Of the archives found, the one that init takes: the first of the game of
// the archive here (its edition, told by its lumps), so that a second init
// judges the copy here by the game it was copied from, whichever was found
// first; the first found where no archive of its game is here.
const FoundArchive& takenArchive(const std::vector<FoundArchive>& found) {
  const std::optional<std::string> here = defaultArchiveName();
  const std::optional<std::vector<std::string>> lumps = here ? iwadLumpNames(*here) : std::nullopt;
  const EditionRule* edition = lumps ? editionOf(*lumps) : nullptr;
  for (const FoundArchive& archive : found) {
    if (edition != nullptr && archive.edition == edition) return archive;
  }
  return found.front();
}

// Which of the archives found init takes, and how to take another.
void printTaken(const std::vector<FoundArchive>& found, const FoundArchive& taken) {
  if (found.size() == 1) {
    say("Found %s (%s, from %s).\n", visibleName(taken.path).c_str(), taken.edition->name,
        visibleName(taken.where).c_str());
    return;
  }
  const std::string which =
      &taken == &found.front()
          ? std::string("the first")
          : "the one of the game of the " + visibleName(*defaultArchiveName()) + " here";
  say("Found %zu game archives; taking %s, %s (%s, from %s).\n"
      "To list them: huevox2-map init --list\n"
      "To take another: huevox2-map init ARCHIVE\n",
      found.size(), which.c_str(), visibleName(taken.path).c_str(), taken.edition->name,
      visibleName(taken.where).c_str());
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

// The archive to copy: the one named, else the one found that init takes.
// The status to end with when there is none to copy, or when the run only
// lists them.
std::optional<int> findSource(const Options& options, std::string& source) {
  if (options.list && !options.operands.empty()) {
    complainOfUsage("init --list lists what init finds; it takes no ARCHIVE");
    return kFailed;
  }
  if (!options.operands.empty()) {
    source = options.operands[0];
    return std::nullopt;
  }
  const bool windowsPlaces = platform::systemWords().windowsPlaces;
  const std::vector<SearchPlace> places =
      searchPlaces(processEnvironment, platform::registeredGameFolders(), windowsPlaces);
  const std::vector<FoundArchive> found = findArchives(places, windowsPlaces);
  if (options.list) return listArchives(found, places);
  if (found.empty()) {
    complain(
        "no game archive found" +
        (places.empty() ? std::string(", and no place to look in") : " in " + placesText(places)) +
        " (" + platform::systemWords().freedoomInstall + ", or name an archive)");
    return kRefused;
  }
  const FoundArchive& taken = takenArchive(found);
  source = taken.path;
  printTaken(found, taken);
  return std::nullopt;
}

// The archive that init copies, read whole.
struct CopiedArchive {
  std::string name;
  std::vector<unsigned char> bytes;
  std::vector<PlayerSprite> sprites;
};

// Reads the archive to copy and the name it takes here (`target`), in a
// folder that is not the archive's own.
std::optional<int> readSource(CopiedArchive& archive, const char*& target) {
  std::string error;
  if (!readArchiveInput(archive.name, archive.bytes)) {
    return kFailed;
  }
  const std::vector<WadLump> lumps = readDirectory(archive.bytes);
  target = hasLump(lumps, "MAP01")  ? archiveFileName(ArchiveKind::Doom2Wad)
           : hasLump(lumps, "E1M1") ? archiveFileName(ArchiveKind::DoomWad)
                                    : nullptr;
  if (target == nullptr) {
    complain(archive.name +
             " has neither MAP01 nor E1M1, so it is no game archive that huevox2 knows");
    return kRefused;
  }
  std::string here;
  if (!currentDirectoryName(here, error)) {
    complain("filesystem error: cannot get current path: " + error);
    return kFailed;
  }
  const std::string sourceFolder = platform::folderOfFile(archive.name, here);
  if (platform::isWithinFolder(here, sourceFolder)) {
    complain("this folder lies in " + sourceFolder +
             ", where the archive comes from; run init in a folder of its own (nothing written)");
    return kRefused;
  }
  return std::nullopt;
}

// huevox2 takes doom.wad before doom2.wad: any archive of either name here
// must be the one init would put here, or huevox2 could patch the wrong one
// with this map. Sets `copied` when the copy is here already; the status to
// end with when there is nothing (more) to do.
std::optional<int> checkArchivesHere(const CopiedArchive& archive, const char* target,
                                     bool& copied) {
  std::string error;
  for (const ArchiveNames& names : kArchives) {
    const std::string name = names.opened;
    const std::string present = platform::resolveFileName(name);
    if (!isHere(present)) continue;
    std::vector<unsigned char> bytes;
    if (!readWholeArchive(present, bytes, error)) {
      complain(cannotRead(present, error) + " (nothing written)");
      return kFailed;
    }
    const bool same = name == target && bytes == archive.bytes;
    if (!same && name == target && isRecolouredCopy(bytes, archive.bytes)) {
      say("%s here is the copy of %s, recoloured. Nothing to do; to bring back the "
          "original: huevox2 R\n",
          visibleName(present).c_str(), visibleName(archive.name).c_str());
      return kSuccess;
    }
    if (!same) {
      complain(present + " is already here and is not a copy of " + archive.name +
               "; nothing written (huevox2-map make maps the archive that is here)");
      return kRefused;
    }
    copied = true;
  }
  return std::nullopt;
}

// The copy and the map, each unless it is here already; every pixel
// mapped before anything is written.
int writeFolder(const Options& options, CopiedArchive& archive, const char* target, bool copied) {
  const std::string mapName = defaultMapName();
  const bool mapHere = isHere(mapName);
  archive.sprites = findPlayerSprites(archive.bytes);
  MadeMap made;
  if (!mapHere) {
    made = makePixelMap(archive.bytes, archive.sprites);
    if (made.error.empty() && made.summary.records == 0) {
      made.error = "no player sprite reads as a picture";
    }
    if (!made.error.empty()) {
      complain(archive.name + ": " + made.error + "; nothing written");
      return kRefused;
    }
  }
  const OutputRules rules = outputRules(options, archive.name);
  if (!copied) {
    if (int status = writeOutput(rules, target, archive.bytes, OutputKind::Other);
        status != kSuccess) {
      return status;
    }
    say("Copied %s to %s, the name huevox2 looks for.\n", visibleName(archive.name).c_str(),
        target);
  } else {
    say("%s is already here.\n", target);
  }
  if (mapHere) {
    say("%s is already here (kept; huevox2-map check tells whether it fits).\n",
        visibleName(mapName).c_str());
  } else {
    if (int status = writeOutput(rules, mapName, made.bytes, OutputKind::Map); status != kSuccess) {
      return status;
    }
    say("Made %s: %llu pixels of %s.\n", visibleName(mapName).c_str(), wide(made.summary.records),
        countOf(made.summary.sprites, "player sprite").c_str());
  }
  printNextSteps(target);
  return kSuccess;
}

}  // namespace

int runInit(const Options& options) {
  CopiedArchive archive;
  if (auto status = findSource(options, archive.name)) return *status;
  const char* target = nullptr;
  if (auto status = readSource(archive, target)) return *status;
  bool copied = false;
  if (auto status = checkArchivesHere(archive, target, copied)) return *status;
  if (copied && isHere(defaultMapName())) {
    say("%s here is the copy of %s, in its original colours. Nothing to do: %s and %s are "
        "already here.\n",
        target, visibleName(archive.name).c_str(), target, defaultMapName().c_str());
    printNextSteps(target);
    return kSuccess;
  }
  return writeFolder(options, archive, target, copied);
}

}  // namespace huevox::mapper
