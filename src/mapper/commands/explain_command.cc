// explain: how huevox2 reads its words, said back.
#include <string>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/paint/run_reading.h"
#include "mapper/shared/messages.h"
#include "platform/game_places.h"

namespace huevox::mapper {

int runExplain(const Options& options) {
  std::string words;
  for (const std::string& operand : options.operands) {
    // Joined by single spaces, the operands reach readRun as one text, so words quoted together
    // and words typed apart read the same.
    words += words.empty() ? "" : " ";
    words += operand;
  }
  const RunReading reading = readRun(words);
  say("huevox2 %s reads:\n", visibleName(wordsAsTyped(words)).c_str());
  for (const std::string& line : reading.lines) say("  %s\n", visibleName(line).c_str());
  // Warnings follow the whole reading and leave the exit status alone: it is kSuccess whatever the
  // words were.
  for (const std::string& warning : reading.warnings) {
    say("Warning: %s\n", visibleName(warning).c_str());
  }
  return kSuccess;
}

}  // namespace huevox::mapper
