// huevox2: recolours the player's sprites inside a Doom archive, in place.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "platform/standard_streams.h"
#include "services/console.h"
#include "services/run_end.h"
#include "settings/command_line.h"

namespace {

// --help, -h and --version, taken only when they stand alone: they answer at
// once, without touching the screen or looking for an archive.
bool answerUnixOption(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return false;
  const std::string& option = arguments[0];
  if (option == "--help" || option == "-h") {
    for (const std::string& line : huevox::parameterHelp()) std::printf("%s\n", line.c_str());
    return true;
  }
  if (option == "--version") {
    std::printf("huevox2 %s\n", HUEVOX2_VERSION);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = huevox::platform::programArguments(argc, argv);
  if (answerUnixOption(arguments)) return 0;
  huevox::startConsole(arguments);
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
  // The finished run ends here, with no exception on its way: a process's
  // first throw costs the unwinder's first look at the program's tables,
  // a large part of a short run.
  return huevox::finishRun(huevox::RunEnded{huevox::ExitStatus::Success, 0});
}
