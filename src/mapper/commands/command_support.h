// What the commands of huevox2-map share: their messages, the archive they
// read and the progress line of long work (the files they write are
// output_files.h's).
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

namespace huevox::mapper {

// `text` as it may go to a terminal: a control byte other than the line
// feed (C0, DEL, and C1 written in UTF-8), a character that reorders or
// hides text (the bidirectional marks, embeddings, overrides and isolates,
// the zero-width characters, the line and paragraph separators) and a byte
// that is no part of UTF-8 become '?', as ls shows a name, so that a name
// or an engine's output cannot drive the user's terminal or read as other
// than it is.
std::string visibleText(std::string_view text);

// `name` (or any outside text) as it may stand in a line of ours: as
// visibleText makes it, and with a line feed or a tab as '?' too, so that
// a name cannot make a line of its own or move the rest of one. Every
// name that a line of ours shows goes through here.
std::string visibleName(std::string_view name);

// printf to standard output, with the result made visible (visibleText):
// every line of ours that holds a name or outside text goes through here.
#ifdef __MINGW32__
[[gnu::format(gnu_printf, 1, 2)]]  // the C++ library of MinGW prints as GNU's does
#else
[[gnu::format(printf, 1, 2)]]
#endif
void say(const char* format, ...);

// "huevox2-map: MESSAGE" on standard error, the message made visible as a
// name is (visibleName): one line, whatever names it holds.
void complain(const std::string& message);

// The same for a command line that is refused, then the line that points
// to the help.
void complainOfUsage(const std::string& message);

// The engine as a player would type it: where it is found (Debian puts it
// in /usr/games, which root's PATH lacks), else its bare name.
std::string engineCommand();

// "1 frame", "2 frames".
std::string countOf(std::size_t count, const std::string& thing);

struct Archive {
  std::string name;
  std::vector<unsigned char> bytes;
  std::vector<PlayerSprite> sprites;
};

// A count as printf's %llu takes it.
inline unsigned long long wide(std::uint64_t value) {
  return static_cast<unsigned long long>(value);
}

// Reads the whole file `name`, a file the command takes in; false, having
// said why, when it cannot.
bool readInput(const std::string& name, std::vector<unsigned char>& bytes);

// The same for an archive, read under a reader's lock (readWholeArchive).
bool readArchiveInput(const std::string& name, std::vector<unsigned char>& bytes);

// Reads the archive named by the first operand, or the one huevox2 would
// pick. Returns an exit status when there is none to read (said why).
std::optional<int> loadArchive(const Options& options, Archive& archive);

// The archive's palette to draw with; nothing (said why) when it has none.
std::optional<Palette> requirePalette(const Archive& archive);

// The pixels of each base colour that paint's warnings weigh: by the records
// of the map `mapName` where it is here and fits the archive, which may be
// recoloured so that its bytes are no longer its base colours; else by the
// archive's bytes.
PixelCounts paintPixelCounts(const std::string& mapName, std::span<const unsigned char> archive,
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
