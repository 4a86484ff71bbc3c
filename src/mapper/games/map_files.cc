// The names huevox2-map uses by default, found as huevox2 finds them.
#include "mapper/games/map_files.h"

#include "archive/probe.h"
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"

namespace huevox::mapper {

std::optional<std::string> defaultArchiveName() {
  const ArchiveKind kind = findArchive();
  if (kind == ArchiveKind::NoArchive) return std::nullopt;
  return resolveFileName(archiveFileName(kind));
}

std::optional<std::string> heldArchiveName() {
  for (const char* name : {"doom.wad", "doom2.wad"}) {
    if (heldByAnotherProgram(name)) return resolveFileName(name);
  }
  return std::nullopt;
}

std::string defaultMapName() {
  return resolveFileName(kPixelMapName);
}

std::string resolveUserName(const std::string& name) {
  return resolveFileName(name);
}

}  // namespace huevox::mapper
