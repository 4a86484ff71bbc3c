// init, make and check: the folder huevox2 runs in and the pixel maps.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_support.h"
#include "commands.h"
#include "map_files.h"
#include "pixel_map_check.h"
#include "pixel_map_maker.h"

namespace huevox::mapper {
namespace {

constexpr const char* kFreedoomDir = "/usr/share/games/doom";

unsigned long long wide(std::uint64_t value) {
  return static_cast<unsigned long long>(value);
}

bool hasLump(const std::vector<WadLump>& lumps, const char* name) {
  for (const WadLump& lump : lumps) {
    if (lump.name == name) return true;
  }
  return false;
}

void printNextSteps(const std::string& archive) {
  std::printf(
      "Next:\n"
      "  huevox2-map palette                  the colour numbers (palette.png)\n"
      "  huevox2-map show --as 'C S 176 200'  how a choice would look (sprites.png)\n"
      "  huevox2 C S 176 200                  recolour %s in place (huevox2 R undoes it)\n"
      "  huevox2-map pwad -o marine.wad --as 'C S 176 200'\n"
      "                                       or leave %s alone: a PWAD for -file\n",
      archive.c_str(), archive.c_str());
}

// Sets `recoloured` to the pixels of `archive` that are not in the original
// colours of the map already in `mapName` (0 where that map does not fit
// this archive, which is not reported here). Returns an exit status when
// the map cannot be read.
std::optional<int> countRecoloured(const Archive& archive, const std::string& mapName,
                                   std::uint64_t& recoloured) {
  std::vector<unsigned char> map;
  std::string error;
  if (!readWholeFile(mapName, map, error)) {
    complain("cannot read " + mapName + " to see whether " + archive.name +
             " is recoloured: " + error + " (nothing written)");
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
  recoloured = check.fits() ? check.differing : 0;
  return std::nullopt;
}

}  // namespace

int runInit(const Options& options) {
  std::string source;
  if (!options.operands.empty()) {
    source = options.operands[0];
  } else {
    const char* dir = std::getenv("HUEVOX2_FREEDOOM_DIR");
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : kFreedoomDir;
    for (const char* name : {"freedoom2.wad", "freedoom1.wad"}) {
      if (canOpenForReading(folder + "/" + name)) {
        source = folder + "/" + name;
        break;
      }
    }
    if (source.empty()) {
      complain("no freedoom2.wad or freedoom1.wad in " + folder +
               " (install Debian's freedoom package, or name an archive)");
      return kRefused;
    }
  }
  Archive archive;
  archive.name = source;
  std::string error;
  if (!readWholeFile(source, archive.bytes, error)) {
    complain("cannot read " + source + ": " + error);
    return kFailed;
  }
  const std::vector<WadLump> lumps = readDirectory(archive.bytes);
  const char* target = hasLump(lumps, "MAP01")  ? "doom2.wad"
                       : hasLump(lumps, "E1M1") ? "doom.wad"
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
  for (const char* name : {"doom.wad", "doom2.wad"}) {
    const std::string present = resolveUserName(name);
    if (!canOpenForReading(present)) continue;
    std::vector<unsigned char> bytes;
    const bool same = std::string(name) == target && readWholeFile(present, bytes, error) &&
                      bytes == archive.bytes;
    if (!same) {
      complain(present + " is already here and is not a copy of " + source +
               "; nothing written (huevox2-map make maps the archive that is here)");
      return kRefused;
    }
    archiveHere = true;
  }
  const std::string mapName = defaultMapName();
  const bool mapHere = canOpenForReading(mapName);
  if (archiveHere && mapHere) {
    std::printf("Nothing to do: %s and %s are already here.\n", target, mapName.c_str());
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
  if (!archiveHere) {
    if (int status = writeOutputFile(target, archive.bytes, false, "nothing written");
        status != kSuccess) {
      return status;
    }
    std::printf("Copied %s to %s, the name huevox2 looks for.\n", source.c_str(), target);
  } else {
    std::printf("%s is already here.\n", target);
  }
  if (mapHere) {
    std::printf("%s is already here (kept; huevox2-map check tells whether it fits).\n",
                mapName.c_str());
  } else {
    if (int status = writeOutputFile(mapName, made.bytes, false, "nothing written");
        status != kSuccess) {
      return status;
    }
    std::printf("Made %s: %llu pixels of %s.\n", mapName.c_str(), wide(made.summary.records),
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
  if (isSameFile(output, archive.name)) {
    complain(output + " is the archive itself; nothing written");
    return kFailed;
  }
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
  if (options.force && !options.acceptRecoloured && canOpenForReading(output)) {
    std::uint64_t recoloured = 0;
    if (auto status = countRecoloured(archive, output, recoloured)) return *status;
    if (recoloured != 0) {
      complain(archive.name + " is recoloured: " + countOf(recoloured, "player sprite pixel") +
               (recoloured == 1 ? " differs" : " differ") + " from the original colours that " +
               output +
               " records. Run 'huevox2 R' first to put them back; nothing written "
               "(--accept-recoloured takes the present colours as the original ones)");
      return kRefused;
    }
  }
  if (int status = writeOutputFile(output, made.bytes, options.force,
                                   "use --force to replace it (nothing written)");
      status != kSuccess) {
    return status;
  }
  std::printf("%s: the map fits this archive, shifted by %lld bytes (PLAYA1 at byte %lld)\n",
              archive.name.c_str(), static_cast<long long>(s.delta),
              static_cast<long long>(s.anchorOffset));
  std::printf("Player sprites: %zu (%zu sharing the picture of an earlier one)\n", s.sprites,
              s.sharedSprites);
  std::printf("Pixels: %llu records written to %s\n", wide(s.records), output.c_str());
  for (const std::string& line : rangeSummaryLines(s)) std::printf("%s\n", line.c_str());
  std::printf("Left out (index 255, which a record cannot hold): %llu\n", wide(s.leftOut));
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
    complain("cannot read " + mapName + ": " + error);
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
  if (!check.anchorFound) {
    std::printf("%s does not fit %s: the archive has no PLAYA1 lump\n", mapName.c_str(),
                archive.name.c_str());
    return kRefused;
  }
  if (check.bad) {
    std::printf("%s does not fit %s: record %llu targets byte %lld, %s\n", mapName.c_str(),
                archive.name.c_str(), wide(check.bad->number),
                static_cast<long long>(check.bad->target), check.bad->why.c_str());
    std::printf("Records: %llu naming pixels up to that one; player sprites: %zu\n",
                wide(check.records), check.sprites);
    return kRefused;
  }
  std::printf("%s fits %s: %llu records on %s, shifted by %lld bytes\n", mapName.c_str(),
              archive.name.c_str(), wide(check.records),
              countOf(check.sprites, "player sprite").c_str(), static_cast<long long>(check.delta));
  if (check.ignored != 0) {
    std::printf("Records with a position of 0 or less, which name no pixel: %llu\n",
                wide(check.ignored));
  }
  std::printf("The map covers %llu of the archive's %llu player sprite pixels", wide(check.covered),
              wide(check.pixels));
  if (check.uncoverable != 0) {
    std::printf(" (%llu more of index 255, which no record can hold)", wide(check.uncoverable));
  }
  std::printf("\n");
  std::printf("Pixels not in their original colour: %llu\n", wide(check.differing));
  if (check.missed() != 0) {
    std::printf(
        "Warning: player sprite pixels that %s leaves out: %llu; a run leaves them as "
        "they are (is the map cut short?)\n",
        mapName.c_str(), wide(check.missed()));
    return kRefused;
  }
  return kSuccess;
}

}  // namespace huevox::mapper
