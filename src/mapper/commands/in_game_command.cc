// show --in-game: the command line's part of playing the marine in the
// engine; the archive it names and, with --as, the sprites that pwad --as
// would write, which the engine loads over the archive's.
#include <string>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/engine/in_game.h"
#include "mapper/engine/sprite_pwad.h"
#include "mapper/games/map_files.h"
#include "mapper/paint/as_run.h"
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
  if (options.output && !namesPng(*options.output)) {
    complain("'" + *options.output +
             "' does not end in .png, and a PNG is what show writes; nothing written");
    return kFailed;
  }
  Archive archive;
  if (auto status = loadArchive(options, archive)) return *status;
  InGameRequest request;
  request.archive = archive.name;
  request.output = options.output ? resolveUserName(*options.output) : "in-game.png";
  request.replace = options.force;
  request.map = options.map;
  if (options.frames) request.framesOutput = resolveUserName(*options.frames);
  if (options.positions) request.positionsOutput = resolveUserName(*options.positions);
  if (auto status = leaveAsRun(options, archive)) return *status;
  if (options.as || options.paint) {
    request.spritesWad = makeSpritePwad(archive.bytes, archive.sprites);
    request.spritesNote = leftAsNote(options);
  }
  archive = {};  // the engine reads the archive itself
  // The engine's scratch folder is gone when showInGame returns, also when
  // it returns early for an interrupt, a terminate or a hang-up.
  holdEndingSignals();
  const int status = showInGame(request);
  endByEndingSignal();
  return status;
}

}  // namespace huevox::mapper
