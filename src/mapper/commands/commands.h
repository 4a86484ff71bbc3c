// The commands of huevox2-map, one function each, as the command table
// names them. Each prints what it did or why it could not, and returns the
// exit status.
#pragma once

#include "mapper/commands/command_table.h"

namespace huevox::mapper {

// map_commands.cc: maps and the folder huevox2 runs in.
int runInit(const Options& options);
int runMake(const Options& options);
int runCheck(const Options& options);

// picture_commands.cc: what the sprites and the palette look like.
int runPalette(const Options& options);
int runShow(const Options& options);
int runPwad(const Options& options);
int runDemoWad(const Options& options);

// paint_commands.cc: shade-keeping colours in place, and huevox2's words
// said back.
int runPaint(const Options& options);
int runExplain(const Options& options);

// in_game_command.cc: show --in-game, the marine in the engine.
int runShowInGame(const Options& options);

}  // namespace huevox::mapper
