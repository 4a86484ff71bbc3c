// The names huevox2-map uses by default, found as huevox2 finds them.
#include "map_files.h"

#include "archive/probe.h"
#include "recolour/pixel_map.h"
#include "services/numbered_files.h"

namespace huevox::mapper {

std::optional<std::string> defaultArchiveName() {
  if (fileExists("doom.wad")) return resolveFileName("doom.wad");
  if (fileExists("Doom2.wad")) return resolveFileName("doom2.wad");
  return std::nullopt;
}

std::string defaultMapName() {
  return resolveFileName(kPixelMapName);
}

std::string resolveUserName(const std::string& name) {
  return resolveFileName(name);
}

}  // namespace huevox::mapper
