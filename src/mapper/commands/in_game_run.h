// show --in-game's run: the demo played by the engine in a scratch folder,
// twice (the marker's sprites, then those asked for), and the contact sheet
// of its frames written through the output guard. What it plays and draws
// is built by engine/in_game.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace huevox::mapper {

struct InGameRequest {
  std::string archive;                         // the game archive, played as the IWAD
  std::string output;                          // the PNG contact sheet
  bool replace = false;                        // --force: whether existing files may be replaced
  std::optional<std::string> map;              // --map, a pixel map never to write over
  std::optional<std::string> framesOutput;     // also keep every raw frame here
  std::optional<std::string> positionsOutput;  // where each cell is (--positions)
  // A PWAD of player sprites loaded over the archive's, or empty, and what
  // the summary says of them last (", as this run would leave them:
  // huevox2 C").
  std::vector<unsigned char> spritesWad;
  std::string spritesNote;
  // The engine's program, looked for along PATH and then in `engineAlsoIn`
  // (Debian installs it in /usr/games, which root's PATH leaves out).
  std::string engine = "dsda-doom";
  std::vector<std::string> engineAlsoIn = {"/usr/games"};
};

// Plays the demo and writes the sheet; prints what it wrote, or why not.
// Returns the exit status of huevox2-map: 0, 1 when it cannot be done here
// (no engine, no level to play), 2 when a file or the engine fails.
int showInGame(const InGameRequest& request);

}  // namespace huevox::mapper
