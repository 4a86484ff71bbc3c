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

std::optional<std::string> heldArchiveName() {
  for (const ArchiveNames& names : kArchives) {
    if (heldByAnotherProgram(names.opened)) return platform::resolveFileName(names.opened);
  }
  return std::nullopt;
}

std::string defaultMapName() {
  return platform::resolveFileName(kPixelMapName);
}

}  // namespace huevox::mapper
