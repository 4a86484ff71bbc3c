// check: whether a pixel map fits an archive, as huevox2 checks it.
#include <string>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "platform/files.h"
#include "services/whole_files.h"

namespace huevox::mapper {

int runCheck(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const std::string mapName = options.operands.size() > 1
                                  ? platform::resolveFileName(options.operands[1])
                                  : defaultMapName();
  std::vector<unsigned char> map;
  if (!readInput(mapName, map)) {
    return kFailed;
  }
  const MapCheck check = checkPixelMap(archive.bytes, archive.sprites, map);
  if (!check.anchorFound) {
    say("%s does not fit %s: the archive has no PLAYA1 lump\n", visibleName(mapName).c_str(),
        visibleName(archive.name).c_str());
    return kRefused;
  }
  if (check.bad) {
    say("%s does not fit %s: record %llu targets byte %lld, %s\n", visibleName(mapName).c_str(),
        visibleName(archive.name).c_str(), wide(check.bad->number),
        static_cast<long long>(check.bad->target), check.bad->why.c_str());
    say("Records: %llu naming pixels up to that one; player sprites: %zu\n", wide(check.records),
        check.sprites);
    return kRefused;
  }
  say("%s fits %s: %llu records on %s, shifted by %lld bytes\n", visibleName(mapName).c_str(),
      visibleName(archive.name).c_str(), wide(check.records),
      countOf(check.sprites, "player sprite").c_str(), static_cast<long long>(check.delta));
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
        visibleName(mapName).c_str(), wide(check.missed()));
    return kRefused;
  }
  return kSuccess;
}

}  // namespace huevox::mapper
