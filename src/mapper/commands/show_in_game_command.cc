// show --in-game: the command line's part of playing the marine in the
// engine; the archive it names and, with --as, the sprites that pwad --as
// would write, which the engine loads over the archive's.
#include <string>

#include "mapper/commands/as_run_step.h"
#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/in_game_run.h"
#include "mapper/engine/sprite_pwad.h"
#include "mapper/games/map_files.h"
#include "mapper/shared/messages.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "services/programs.h"

namespace huevox::mapper {

int runShowInGame(const Options& options) {
  // The engine draws whole frames of its own; the other ways of showing
  // have nothing to add to them.
  const char* clash = !options.inGame    ? "only --in-game takes --frames"
                      : options.terminal ? "--in-game takes no --terminal"
                      : options.sprite   ? "--in-game takes no --sprite"
                                         : nullptr;
  if (clash != nullptr) {
    complainOfUsage(clash);
    return kFailed;
  }
  const std::optional<std::string> output = pictureName(options, "in-game.png");
  if (!output) return kFailed;
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  InGameRequest request;
  request.archive = archive.name;
  request.output = *output;
  request.replace = options.force;
  request.map = options.map;
  if (options.frames) request.framesOutput = platform::resolveFileName(*options.frames);
  if (options.positions) request.positionsOutput = platform::resolveFileName(*options.positions);
  if (auto status = leaveAsRun(options, archive)) return *status;
  if (options.as || options.paint) {
    request.spritesWad = makeSpritePwad(archive.bytes, archive.sprites);
    request.spritesNote = leftAsNote(options);
  }
  archive = {};  // the engine reads the archive itself
  // The engine's scratch folder is gone when showInGame returns, also when
  // it returns early for an interrupt, a terminate or a hang-up.
  platform::holdEndingSignals();
  const int status = showInGame(request);
  platform::endByHeldSignal();
  return status;
}

}  // namespace huevox::mapper
