// The names huevox2-map uses by default, found as huevox2 finds them.
#include "mapper/games/map_files.h"

#include "archive/probe.h"
#include "platform/files.h"
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"

namespace huevox::mapper {

std::optional<std::string> defaultArchiveName() {
  const ArchiveKind kind = findArchive();
  if (kind == ArchiveKind::NoArchive) return std::nullopt;
  return platform::resolveFileName(archiveFileName(kind));
}

bool isHere(const std::string& name) {
  return canOpenForReading(name) || heldByAnotherProgram(name);
}

std::string cannotRead(const std::string& name, const std::string& error) {
  if (heldByAnotherProgram(name)) {
    return name +
           " is open in another program, which lets no one else read it; close it there "
           "and try again";
  }
  return "cannot read " + name + ": " + error;
}

std::string defaultMapName() {
  return platform::resolveFileName(kPixelMapName);
}

}  // namespace huevox::mapper
