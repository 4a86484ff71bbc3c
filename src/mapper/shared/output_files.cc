#include "mapper/shared/output_files.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "archive/probe.h"
#include "archive/sprites.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/pictures/png_writer.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "platform/files.h"
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// Whether `name` begins as a game archive or a patch archive does, so that
// a stand-in of the name (an empty doom2.wad, say) is no archive to keep.
bool holdsArchive(const std::string& name) {
  std::vector<unsigned char> head;
  std::int64_t size = 0;
  if (!readFilePart(name, 0, 4, head, size) || head.size() < 4) return false;
  return std::memcmp(head.data(), "IWAD", 4) == 0 || std::memcmp(head.data(), "PWAD", 4) == 0;
}

// The archive the rules keep: the one worked on, else the one huevox2
// would patch here.
std::string archiveOf(const OutputRules& rules) {
  if (!rules.archive.empty()) return rules.archive;
  return defaultArchiveName().value_or("");
}

// After make's words on a file that may be the only record.
constexpr const char* kStillTheRecord =
    "; it may still be the only record of the original colours; ";

std::optional<int> refuseAsMap(const OutputRules& rules, const std::string& name) {
  complain(name + " is a pixel map, which may be the only record of the original colours; " +
           rules.nothingDone);
  return kFailed;
}

// An existing file that this run may not replace.
int refuseAsTaken(const OutputRules& rules, const std::string& name) {
  complain(
      name + " exists; " +
      (rules.forceOffered ? "use --force to replace it (nothing written)" : "nothing written"));
  return kRefused;
}

// An existing file, other than the map of make or init, that may be the
// only record of the original colours of the archive, as make judges the
// map it would replace: one that cannot be read (nothing tells that it is
// no map), and one that reads as a map of the archive, whole or damaged
// (more than half of its whole records name its sprite pixels); a whole
// map is refused as a pixel map, a damaged one in make's words. A file far
// larger than any map of the archive is none of its maps, and is not read.
std::optional<int> refuseAsRecord(const OutputRules& rules, const std::string& name) {
  const std::string archive = archiveOf(rules);
  if (archive.empty() || !platform::entryExists(name) || !canOpenForReading(archive)) {
    return std::nullopt;
  }
  std::vector<unsigned char> part, map;
  std::int64_t size = 0, archiveSize = 0;
  if (readFilePart(name, 0, 0, part, size) && readFilePart(archive, 0, 0, part, archiveSize) &&
      size > (archiveSize + 1) * kRecordSize) {
    return std::nullopt;
  }
  // Without --force an existing file is refused all the same, as one that
  // exists; only a whole map is told apart then, as a pixel map.
  std::string error;
  if (!readWholeFile(name, map, error)) {
    // A file that another program holds (Windows) is the writer's to wait
    // out, as before; it says so if the hold lasts.
    if (!rules.force || heldByAnotherProgram(name)) return std::nullopt;
    complain(cannotTellFromUnread(archive, name, error) + kStillTheRecord + rules.nothingDone);
    return kFailed;
  }
  FileImage image;
  if (!readArchiveLumps(archive, true, image, error)) return std::nullopt;
  const std::span<const unsigned char> bytes = image.bytes();
  const std::vector<PlayerSprite> sprites = findPlayerSprites(bytes);
  const RecordsOnPixels named = recordsOnPixels(bytes, sprites, map);
  if (named.onPixels == 0 || 2 * named.onPixels <= named.whole) return std::nullopt;
  const MapCheck check = checkPixelMap(bytes, sprites, map);
  if (check.fits() && check.covered > 0 && map.size() % kRecordSize == 0) {
    return refuseAsMap(rules, name);
  }
  if (!rules.force) return std::nullopt;
  complain(recordedColoursLost(archive, bytes, sprites, name, map) + kStillTheRecord +
           rules.nothingDone);
  return kFailed;
}

}  // namespace

// The words of a refusal to replace the map in `mapName`, which may be the
// only record of the archive's original colours: its player sprite pixels
// are not all in the colours that map records, or the map cannot say
// (unreadable, cut, damaged, made for another archive). Empty when the map
// records the colours that are there now.
std::string recordedColoursLost(const std::string& archiveName,
                                std::span<const unsigned char> archive,
                                const std::vector<PlayerSprite>& sprites,
                                const std::string& mapName, std::span<const unsigned char> map) {
  const std::string cannotTell = "cannot tell whether " + archiveName + " is recoloured: ";
  const MapCheck check = checkPixelMap(archive, sprites, map);
  if (map.size() % static_cast<std::size_t>(kRecordSize) != 0) {
    return cannotTell + mapName + " ends inside a record (is it cut short?)";
  }
  if (!check.fits()) {
    return cannotTell + mapName + " does not fit it (record " + std::to_string(check.bad->number) +
           " targets byte " + std::to_string(check.bad->target) + ", " + check.bad->why + ")";
  }
  if (check.differing != 0) {
    return archiveName + " is recoloured: " + countOf(check.differing, "player sprite pixel") +
           (check.differing == 1 ? " differs" : " differ") + " from the original colours that " +
           mapName + " records; put them back first: huevox2 R";
  }
  if (check.missed() != 0) {
    return cannotTell + mapName + " leaves out " + countOf(check.missed(), "player sprite pixel") +
           " (is it cut short?)";
  }
  return "";
}

std::string cannotTellFromUnread(const std::string& archiveName, const std::string& mapName,
                                 const std::string& error) {
  return "cannot read " + mapName + " to tell whether " + archiveName + " is recoloured: " + error;
}

std::optional<int> refuseKeptFile(const OutputRules& rules, const std::string& name,
                                  OutputKind kind) {
  if (!rules.archive.empty() && platform::sameFile(name, rules.archive)) {
    complain(name + " is the archive itself; " + rules.nothingDone);
    return kFailed;
  }
  for (const ArchiveNames& names : kArchives) {
    const std::string here = platform::resolveFileName(names.opened);
    if (platform::sameFile(name, here) && holdsArchive(here)) {
      complain(name + " is " + (name == here ? "" : here + ", ") +
               "the archive that huevox2 patches here; " + rules.nothingDone);
      return kFailed;
    }
  }
  if (kind == OutputKind::Map) return std::nullopt;
  if (platform::sameFile(name, defaultMapName())) return refuseAsMap(rules, name);
  if (rules.map && platform::sameFile(name, platform::resolveFileName(*rules.map)))
    return refuseAsMap(rules, name);
  return refuseAsRecord(rules, name);
}

std::optional<int> refuseOutput(const OutputRules& rules, const std::string& name,
                                OutputKind kind) {
  if (auto status = refuseKeptFile(rules, name, kind)) return status;
  if (!platform::entryExists(name)) return std::nullopt;
  bool replace = rules.force;
  if (kind == OutputKind::Picture && !replace) {
    // A picture that huevox2-map wrote is its to replace. Only its first
    // chunks are read: a large file of the name costs no more than a small
    // one to refuse.
    std::vector<unsigned char> bytes;
    std::int64_t size = 0;
    replace = canOpenForReading(name) && readFilePart(name, 0, kPictureMarkWithin, bytes, size) &&
              isOurPicture(bytes);
  }
  if (replace) return std::nullopt;
  return refuseAsTaken(rules, name);
}

int writeOutput(const OutputRules& rules, const std::string& name,
                const std::vector<unsigned char>& bytes, OutputKind kind) {
  if (auto status = refuseOutput(rules, name, kind)) return *status;
  // Replacing only what refuseOutput let through: a file that appeared
  // since is refused as one that was there.
  const bool replace = platform::entryExists(name);
  std::string error;
  switch (writeFileAtomically(name, bytes, replace, error)) {
    case WholeWrite::Written:
      return kSuccess;
    case WholeWrite::NameTaken:
      return refuseAsTaken(rules, name);
    case WholeWrite::Held:
      complain(name +
               " is open in another program, which lets no one replace it, so it is as it was; "
               "close it there and try again");
      return kFailed;
    case WholeWrite::Failed:
      break;
  }
  complain("cannot write " + name + ": " + error);
  return kFailed;
}

int writePicture(const OutputRules& rules, const std::string& name,
                 const std::vector<unsigned char>& rgba, int width, int height) {
  std::vector<unsigned char> png;
  std::string error;
  if (!encodePng(rgba, width, height, png, error)) {
    complain("cannot encode the picture: " + error);
    return kFailed;
  }
  return writeOutput(rules, name, png, OutputKind::Picture);
}

std::optional<int> refusePositionsFile(const OutputRules& rules, const std::string& name,
                                       const std::string& picture) {
  if (name == picture || platform::sameFile(name, picture)) {
    complainOfUsage("the positions cannot go to " + name + ", the picture itself");
    return kFailed;
  }
  return refuseOutput(rules, name, OutputKind::Other);
}

int writePositionsFile(const OutputRules& rules, const std::string& name,
                       const std::vector<Position>& positions) {
  const std::string text = positionsText(positions, namesJson(name));
  return writeOutput(rules, name, std::vector<unsigned char>(text.begin(), text.end()),
                     OutputKind::Other);
}

}  // namespace huevox::mapper
