// demo-wad: a small archive of our own.
#include <string>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/engine/demo_wad.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"

namespace huevox::mapper {

int runDemoWad(const Options& options) {
  const std::string& name = options.operands[0];
  // Any status other than kSuccess goes back to the caller as it came, so the summary below is
  // printed only for an archive that was written, and its sprite count comes from demoFrames().
  if (int status = writeOutput(outputRules(options, ""), name, makeDemoWad(), OutputKind::Other);
      status != kSuccess) {
    return status;
  }
  say("%s: a demo archive with %s\n", visibleName(name).c_str(),
      countOf(demoFrames().size(), "player sprite").c_str());
  return kSuccess;
}

}  // namespace huevox::mapper
