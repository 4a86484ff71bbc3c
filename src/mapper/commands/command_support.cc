#include "mapper/commands/command_support.h"

#include <cstring>

#include "mapper/commands/in_game_run.h"
#include "mapper/games/map_files.h"
#include "mapper/maps/pixel_map_check.h"
#include "mapper/shared/input_files.h"
#include "mapper/shared/messages.h"
#include "platform/files.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "services/colour_text.h"
#include "services/console.h"
#include "services/numbered_files.h"
#include "services/programs.h"
#include "services/text.h"
#include "services/whole_files.h"

namespace huevox::mapper {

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

std::optional<int> loadArchive(const Options& options, Archive& archive) {
  if (!options.operands.empty()) {
    archive.name = platform::resolveFileName(options.operands[0]);
  } else if (auto found = defaultArchiveName()) {
    archive.name = *found;
  } else {
    complain("no doom.wad or doom2.wad in the current directory (name an archive)");
    return kRefused;
  }
  if (!readArchiveLumps(archive.name, true, archive.image)) return kFailed;
  archive.bytes = archive.image.bytes();
  archive.sprites = findPlayerSprites(archive.bytes);
  return std::nullopt;
}

PixelCounts paintPixelCounts(const std::string& mapName, std::span<const unsigned char> archive,
                             const std::vector<PlayerSprite>& sprites) {
  std::vector<unsigned char> map;
  std::string error;
  if (isHere(mapName) && readWholeFile(mapName, map, error)) {
    const MapCheck check = checkPixelMap(archive, sprites, map);
    if (check.anchorFound && !check.bad) return mapPixelCounts(map);
  }
  return basePixelCounts(archive, sprites);
}

void sayPaintWarnings(const PaintChoice& choice, const Palette& palette, const std::string& mapName,
                      std::span<const unsigned char> archive,
                      const std::vector<PlayerSprite>& sprites) {
  for (const std::string& warning :
       paintWarnings(choice, palette, paintPixelCounts(mapName, archive, sprites))) {
    complain("warning: " + warning);
  }
}

OutputRules outputRules(const Options& options, const std::string& archive) {
  OutputRules rules;
  rules.archive = archive;
  rules.map = options.map;
  rules.force = options.force;
  rules.forceOffered = false;
  for (const CommandRow& row : commandTables().commands) {
    if (options.command == row.name) rules.forceOffered = std::strchr(row.options, 'f') != nullptr;
  }
  return rules;
}

std::optional<Palette> requirePalette(const Archive& archive) {
  auto palette = findPalette(archive.bytes, readDirectory(archive.bytes));
  if (!palette) complain(archive.name + " has no PLAYPAL lump of a whole palette to draw with");
  return palette;
}

std::optional<std::string> pictureName(const Options& options, const char* fallback) {
  if (!options.output) return std::string(fallback);
  if (!endsInIgnoringCase(*options.output, ".png")) {
    complain("'" + *options.output + "' does not end in .png, and a PNG is what " +
             options.command + " writes; nothing written");
    return std::nullopt;
  }
  return platform::resolveFileName(*options.output);
}

Progress::Progress(std::string what, std::size_t total)
    : what_(std::move(what)),
      total_(total),
      shown_(platform::isTerminal(platform::StandardStream::Error)) {}

Progress::~Progress() {
  if (shown_ && drawn_) platform::clearProgressLine();
}

void Progress::step(std::size_t done) {
  if (!shown_) return;
  platform::writeProgressLine(what_ + " " + std::to_string(done) + "/" + std::to_string(total_));
  drawn_ = true;
}

}  // namespace huevox::mapper
