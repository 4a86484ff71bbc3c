// make: the pixel map of an archive.
#include <string>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/maps/pixel_map_maker.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"
#include "platform/files.h"
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// How a refusal to replace a map ends.
constexpr const char* kOverriding =
    "; nothing written (--accept-recoloured takes the present colours as the original ones)";

// Refuses, having said why, to replace the map in `mapName` when it is the
// only record of colours that are no longer there (recordedColoursLost).
std::optional<int> refuseOverRecordedColours(const Archive& archive, const std::string& mapName) {
  std::vector<unsigned char> map;
  std::string error;
  if (!readWholeFile(mapName, map, error)) {
    if (heldByAnotherProgram(mapName)) {
      // Held, not lost: --accept-recoloured could not write it either.
      complain(cannotRead(mapName, error) + " (nothing written)");
    } else {
      complain(cannotTellFromUnread(archive.name, mapName, error) + kOverriding);
    }
    return kFailed;
  }
  if (const std::string lost =
          recordedColoursLost(archive.name, archive.bytes, archive.sprites, mapName, map);
      !lost.empty()) {
    complain(lost + kOverriding);
    return kRefused;
  }
  return std::nullopt;
}

}  // namespace

int runMake(const Options& options) {
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  // Found ignoring case, as huevox2 finds its files: "-o PLAY.DAT" is play.dat.
  const std::string output =
      options.output ? platform::resolveFileName(*options.output) : defaultMapName();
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
  if (options.force && !options.acceptRecoloured && platform::entryExists(output)) {
    if (auto status = refuseOverRecordedColours(archive, output)) return *status;
  }
  if (int status = writeOutput(rules, output, made.bytes, OutputKind::Map); status != kSuccess) {
    return status;
  }
  say("%s: the map fits this archive, shifted by %lld bytes (PLAYA1 at byte %lld)\n",
      visibleName(archive.name).c_str(), static_cast<long long>(s.delta),
      static_cast<long long>(s.anchorOffset));
  say("Player sprites: %zu (%zu sharing the picture of an earlier one)\n", s.sprites,
      s.sharedSprites);
  say("Pixels: %llu records written to %s\n", wide(s.records), visibleName(output).c_str());
  for (const std::string& line : rangeSummaryLines(s)) say("%s\n", visibleName(line).c_str());
  say("Left out (index 255, which a record cannot hold): %llu\n", wide(s.leftOut));
  return kSuccess;
}

}  // namespace huevox::mapper
