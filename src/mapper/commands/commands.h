// The commands of huevox2-map, one function each, as the command table
// names them, each the orchestration of its command in a file of its own.
// Each prints what it did or why it could not, and returns the
// exit status.
#pragma once

#include "mapper/commands/command_table.h"

namespace huevox::mapper {

// Each in NAME_command.cc: init_command.cc, ...
int runInit(const Options& options);
int runMake(const Options& options);
int runCheck(const Options& options);
int runPalette(const Options& options);
int runShow(const Options& options);
int runShowInGame(const Options& options);  // show --in-game
int runPwad(const Options& options);
int runPaint(const Options& options);
int runExplain(const Options& options);
int runPick(const Options& options);
int runDemoWad(const Options& options);

}  // namespace huevox::mapper
