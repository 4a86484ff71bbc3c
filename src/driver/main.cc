// huevox2: recolours the player's sprites inside a Doom archive, in place.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "driver/main_sequence.h"
#include "services/console.h"
#include "services/run_end.h"
#include "settings/command_line.h"

namespace {

// --help, -h and --version, taken only when they stand alone: they answer at
// once, without touching the screen or looking for an archive.
bool answerUnixOption(int argc, char** argv) {
  if (argc != 2) return false;
  const char* option = argv[1];
  if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
    for (const std::string& line : huevox::parameterHelp()) std::printf("%s\n", line.c_str());
    return true;
  }
  if (std::strcmp(option, "--version") == 0) {
    std::printf("huevox2 %s\n", HUEVOX2_VERSION);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answerUnixOption(argc, argv)) return 0;
  huevox::startConsole(argc, argv);
  try {
    huevox::runMainSequence();
  } catch (const huevox::RunEnded& end) {
    return huevox::finishRun(end);
  } catch (const std::bad_alloc&) {
    try {
      huevox::fatalError(huevox::errors::kOutOfMemory);
    } catch (const huevox::RunEnded& end) {
      return huevox::finishRun(end);
    }
  }
  return 0;
}
