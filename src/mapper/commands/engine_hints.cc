/*
 * Builds the text that tells the user how to play the result in each engine. One static table of
 * engines and switches feeds both the short form and the line per engine, so a change to a row
 * reaches both. The order of the rows matters, since the short form takes the first row's switch
 * as the common one. Program names are looked up when the text is built, so the command shown
 * depends on the machine.
 */
#include "mapper/commands/engine_hints.h"

#include "mapper/commands/command_support.h"
#include "mapper/commands/in_game_run.h"
#include "mapper/shared/messages.h"
#include "platform/game_places.h"
#include "services/programs.h"
#include "services/text.h"

namespace huevox::mapper {
namespace {

// `name` found along PATH or in /usr/games, as a command to type; its bare
// name where it is not found or its full name would need quoting.
std::string commandOf(const std::string& name) {
  // A default request is made only for its list of extra folders, so this looks where show
  // --in-game looks.
  const auto found = findProgram(name, InGameRequest{}.engineAlsoIn);
  if (!found) return name;
  for (char c : *found) {
    // "/usr/games/deutex" passes and is returned whole; one space or quote anywhere in the path
    // gives back the bare name.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-';
    if (!plain) return name;
  }
  return *found;
}

}  // namespace

std::string deutexCommand() {
  return commandOf("deutex");
}

const std::vector<EngineSwitch>& engineSwitches() {
  // Measured: woof refuses -merge; chocolate-doom takes -file but dies on
  // the first sprite drawn, since the PWAD's S_START and S_END then stand
  // for all the game's sprites.
  static const std::vector<EngineSwitch> switches = {
      {"dsda-doom, PrBoom+ and the other Boom ports", "-file", ""},
      {"woof", "-file", " (it refuses -merge)"},
      {"crispy-doom", "-file or -merge", ""},
      {"chocolate-doom", "-merge",
       " (with -file it dies:\n    \"R_ProjectSprite: invalid sprite frame\")"},
      {"GZDoom, LZDoom and Zandronum", "-file", ""},
  };
  return switches;
}

std::string switchesInShort() {
  const std::string common = engineSwitches().front().switches;
  std::string others;
  for (const EngineSwitch& engine : engineSwitches()) {
    // A substring is enough: "-file or -merge" contains "-file" and is skipped, which leaves only
    // the chocolate-doom row in the brackets.
    if (std::string(engine.switches).find(common) != std::string::npos) continue;
    others += (others.empty() ? "" : "; ") + std::string(engine.engines) + ": " + engine.switches;
  }
  return others.empty() ? common : common + " (" + others + ")";
}

std::string pwadPlayLines(const std::string& pwadName, const std::string& archive) {
  const std::string pwad = platform::shellWord(pwadName);
  std::string text = archive + " is left as it is. To play with these sprites, " +
                     typedCommandLine({"-iwad", archive}) + " and:\n";
  for (const EngineSwitch& engine : engineSwitches()) {
    std::string switches = engine.switches;
    // Where there are two switches each needs the file: "-file or -merge" becomes "-file x.wad or
    // -merge" here, and the line below adds the last " x.wad".
    if (const auto at = switches.find(" or "); at != std::string::npos) {
      switches.insert(at, " " + pwad);
    }
    text += "  " + std::string(engine.engines) + ": " + switches + " " + pwad + engine.note + "\n";
  }
  text += "  the DOS engine: the sprites must be in " + archive +
          " itself, and deutex\n"
          "    rewrites the " +
          archive +
          " of the current folder: copy it first (to\n"
          "    " +
          archive +
          ".orig, say), then type:\n"
          "    " +
          typedCommandLine({deutexCommand(), "-merge", pwadName}) + "\n";
  return text;
}

std::string paintedPlayLine(const std::string& archive) {
  return "The colours are in the archive: every engine, and the DOS one, shows them. Play it: " +
         typedCommandLine({engineCommand(), "-iwad", archive}) + "\n";
}

}  // namespace huevox::mapper
