// What the commands of huevox2-map share: the archive they read, the rules
// of their outputs by the command line, and the progress line of long work
// (their messages are shared/messages.h's, the files they take in and write
// shared/input_files.h's and shared/output_files.h's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/sprites.h"
#include "mapper/commands/command_table.h"
#include "mapper/paint/paint_look.h"
#include "mapper/pictures/sprite_sheet.h"
#include "mapper/shared/output_files.h"
#include "services/whole_files.h"

namespace huevox::mapper {

// The engine as a player would type it: where it is found (Debian puts it
// in /usr/games, which root's PATH lacks), else its bare name.
std::string engineCommand();

// An archive as the commands read it (readArchiveLumps): its directory,
// PLAYPAL and the player sprites at their own offsets, the rest 0.
struct Archive {
  std::string name;
  FileImage image;
  std::span<unsigned char> bytes;  // the image's
  std::vector<PlayerSprite> sprites;
};

// A count as printf's %llu takes it.
inline unsigned long long wide(std::uint64_t value) {
  return static_cast<unsigned long long>(value);
}

// Reads the archive named by the first operand, or the one huevox2 would
// pick. Returns an exit status when there is none to read (said why).
std::optional<int> loadArchive(const Options& options, Archive& archive);

// The rules of the command line `options` for the outputs of a command
// that works on `archive` (empty when none).
OutputRules outputRules(const Options& options, const std::string& archive);

// The archive's palette to draw with; nothing (said why) when it has none.
std::optional<Palette> requirePalette(const Archive& archive);

// The pixels of each base colour that paint's warnings weigh: by the records
// of the map `mapName` where it is here and fits the archive, which may be
// recoloured so that its bytes are no longer its base colours; else by the
// archive's bytes.
PixelCounts paintPixelCounts(const std::string& mapName, std::span<const unsigned char> archive,
                             const std::vector<PlayerSprite>& sprites);

// Says, each as a warning, where the palette cannot give a colour of
// `choice`, its pixels weighed as paintPixelCounts weighs them.
void sayPaintWarnings(const PaintChoice& choice, const Palette& palette, const std::string& mapName,
                      std::span<const unsigned char> archive,
                      const std::vector<PlayerSprite>& sprites);

// The name of a picture to write: -o, which must name a PNG, or `fallback`.
// Nothing (said why) when -o names no PNG.
std::optional<std::string> pictureName(const Options& options, const char* fallback);

// A line on standard error that counts through long work; only for a
// person watching a terminal, never in a log.
class Progress {
 public:
  Progress(std::string what, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void step(std::size_t done);

 private:
  std::string what_;
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
};

}  // namespace huevox::mapper
