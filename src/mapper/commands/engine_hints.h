// How each engine plays what huevox2-map made: the lines of the hints after
// pwad, paint and init, one place for what each engine takes.
#pragma once

#include <string>
#include <vector>

namespace huevox::mapper {

// deutex as a command to type: its full name where it is found (root's
// PATH lacks /usr/games, where Debian puts it), else its name; as
// engineCommand (command_support.h) names the engine.
std::string deutexCommand();

// The switch that loads a PWAD of sprites over the game, by engine, as
// each was found to take it: "-file" (dsda-doom and the PrBoom family,
// woof, the GZDoom family), both (crispy-doom), "-merge" (chocolate-doom).
struct EngineSwitch {
  const char* engines;
  const char* switches;  // "-file", "-merge", or "-file or -merge"
  const char* note;      // after it, or ""
};
const std::vector<EngineSwitch>& engineSwitches();

// The switches in short, as the help and init's next steps give them: the
// first row's switch and, in brackets, the engines that do not take it with
// theirs ("-file (chocolate-doom: -merge)").
std::string switchesInShort();

// The lines after pwad (each ended by '\n'): each engine with its switch
// and `pwad`, then the DOS route (deutex's full name, a copy kept first),
// for `archive`.
std::string pwadPlayLines(const std::string& pwad, const std::string& archive);

// The line after paint: the command that plays `archive`, which holds the
// colours itself, so every engine plays it as it is.
std::string paintedPlayLine(const std::string& archive);

}  // namespace huevox::mapper
