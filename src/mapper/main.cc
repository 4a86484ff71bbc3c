// huevox2-map: prepares a folder for huevox2, makes pixel maps and checks
// them against an archive, draws the palette and the player sprites (as they
// are or as a run would leave them), and writes patch and demo archives.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/command_table.h"
#include "mapper/shared/messages.h"
#include "platform/standard_streams.h"
#include "platform/terminal.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

int run(int argc, char** argv) {
  std::vector<std::string> args = platform::programArguments(argc, argv);
  // Started alone in a window of its own (a double-click), the help: the
  // window waits for a key after it, so that it can be read.
  if (args.empty() && platform::consoleWindowIsOwn()) args = {"--help"};
  Parsed parsed = parseArguments(args, commandTables(), HUEVOX2_VERSION);
  platform::writeStandardText(platform::StandardStream::Output, visibleText(parsed.out));
  platform::writeStandardText(platform::StandardStream::Error, visibleText(parsed.error));
  if (parsed.status) return *parsed.status;
  return parsed.command->run(parsed.options);
}

}  // namespace
}  // namespace huevox::mapper

int main(int argc, char** argv) {
  try {
    const int status = huevox::mapper::run(argc, argv);
    if (std::string error; !huevox::finishStandardOutput(error)) {
      huevox::mapper::complain("cannot write the output: " + error);
      return huevox::mapper::kFailed;
    }
    return status;
  } catch (const std::exception& failure) {
    huevox::mapper::complain(failure.what());
    return huevox::mapper::kFailed;
  }
}
