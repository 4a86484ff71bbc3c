// How huevox2 reads the words after its name, said back in plain words:
// the words go through huevox2's own command-line code, and the reading is
// told from the settings it fills, with a warning wherever the words are
// one of the well-known traps of that code and what to type instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recolour/run_settings.h"

namespace huevox::mapper {

struct RunReading {
  // The settings a run gets from the words; none where the run does not
  // reach the pass (its help, its questions, a number it cannot read).
  std::optional<RunSettings> settings;
  // What the run does, one sentence a line, the first the short reading.
  std::vector<std::string> lines;
  // One sentence each: the trap and what to type instead.
  std::vector<std::string> warnings;
};

// `words` as the whole of huevox2's command line after its name.
RunReading readRun(std::string_view words);

// The words of a run as the user types them after huevox2's name: in the
// system's quotes; words too long to be read in a line are cut, as a
// refusal names them (quotedWord).
std::string wordsAsTyped(std::string_view words);

// "huevox2 reads 'WORDS' as ...": the short reading in one line.
std::string readingLine(std::string_view words, const RunReading& reading);

}  // namespace huevox::mapper
