// What the commands of huevox2-map share: their messages, the archive they
// read, the files they write and the progress line of long work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "archive/sprites.h"
#include "command_table.h"

namespace huevox::mapper {

// "huevox2-map: MESSAGE" on standard error.
void complain(const std::string& message);

// The same for a command line that is refused, then the line that points
// to the help.
void complainOfUsage(const std::string& message);

// "1 frame", "2 frames".
std::string countOf(std::size_t count, const std::string& thing);

struct Archive {
  std::string name;
  std::vector<unsigned char> bytes;
  std::vector<PlayerSprite> sprites;
};

// Reads the archive named by the first operand, or the one huevox2 would
// pick. Returns an exit status when there is none to read (said why).
std::optional<int> loadArchive(const Options& options, Archive& archive);

// Writes `bytes` to `name` through a temporary file; an existing file is
// replaced only with `replace`, otherwise refused with `hint`.
int writeOutputFile(const std::string& name, const std::vector<unsigned char>& bytes, bool replace,
                    const char* hint);

// True when `name` ends in ".png", in any letter case.
bool namesPng(const std::string& name);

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
