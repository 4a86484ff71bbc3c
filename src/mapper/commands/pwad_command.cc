// pwad: the player sprites in a patch archive, as they are or as a run
// would leave them.
#include <string>

#include "mapper/commands/as_run_step.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/engine_hints.h"
#include "mapper/engine/sprite_pwad.h"
#include "mapper/games/map_files.h"
#include "mapper/shared/messages.h"
#include "mapper/shared/output_files.h"
#include "platform/files.h"
#include "platform/game_places.h"

namespace huevox::mapper {

// Each early step hands back a status only when the command must stop, and that value becomes the
// exit code. Writing comes last, so every refusal above it ends the command before writeOutput is
// reached.
int runPwad(const Options& options) {
  if (!options.output) {
    complainOfUsage("pwad needs -o FILE.wad, the patch archive to write");
    return kFailed;
  }
  const std::string output = platform::resolveFileName(*options.output);
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  const OutputRules rules = outputRules(options, archive.name);
  if (auto status = refuseKeptFile(rules, output, OutputKind::Other)) return *status;
  if (archive.sprites.empty()) {
    complain(archive.name + " has no player sprite that reads as a picture; nothing written");
    return kRefused;
  }
  // Has to run before makeSpritePwad, which reads the archive's bytes and sprite list. The other
  // way round, the patch would hold the sprites as loaded while the closing message still carried
  // the note from leftAsNote.
  if (auto status = leaveAsRun(options, archive)) return *status;
  if (int status = writeOutput(rules, output, makeSpritePwad(archive.bytes, archive.sprites),
                               OutputKind::Other);
      status != kSuccess) {
    return status;
  }
  say("%s: %s of %s%s\n", visibleName(output).c_str(),
      countOf(archive.sprites.size(), "player sprite").c_str(), visibleName(archive.name).c_str(),
      visibleName(leftAsNote(options)).c_str());
  // Printed only after writeOutput succeeded, so the play lines name a patch that was written.
  say("%s", pwadPlayLines(visibleName(output), visibleName(archive.name)).c_str());
  return kSuccess;
}

}  // namespace huevox::mapper
