// huevox2-map: prepares a folder for huevox2, makes pixel maps and checks
// them against an archive, draws the palette and the player sprites (as they
// are or as a run would leave them), and writes patch and demo archives.
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/command_table.h"
#include "mapper/commands/commands.h"
#include "services/program_io.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

constexpr OptionRow kOptions[] = {
    {'o', "-o", "--output", "FILE", "where to write", &Options::output},
    {'a', nullptr, "--as", "'WORDS'",
     "draw or write the sprites as 'huevox2 WORDS'\nwould leave them (show, pwad)", &Options::as},
    {'p', nullptr, "--paint", "'COLOURS'",
     "draw or write the sprites as 'paint COLOURS'\nwould leave them (show, pwad); mark its\n"
     "colours on the chart (palette)",
     &Options::paint},
    {'c', nullptr, "--coverage", "A|P|S",
     "what a paint recolours: [A]ll, [P]artial or\n[S]uit, the default (paint, show, pwad,\n"
     "palette)",
     &Options::coverage},
    {'T', nullptr, "--table", nullptr,
     "print the base colour to new colour table and\nwrite nothing (paint)", nullptr,
     &Options::table},
    {'m', nullptr, "--map", "MAP", "the map for --as or --paint, instead of\nplay.dat (show, pwad)",
     &Options::map},
    {'f', "-f", "--force", nullptr,
     "replace a file that exists (make, palette,\nshow, pwad, demo-wad)", nullptr, &Options::force},
    {'r', nullptr, "--accept-recoloured", nullptr,
     "with make --force: replace the map of a\n"
     "recoloured archive, taking its present colours\n"
     "as the original ones (for a map that is lost)",
     nullptr, &Options::acceptRecoloured},
    {'s', "-s", "--sprite", "NAME", "draw only this sprite (show)", &Options::sprite},
    {'t', "-t", "--terminal", nullptr, "draw in the terminal (palette, show)", nullptr,
     &Options::terminal},
    {'g', nullptr, "--in-game", nullptr, "play the marine in dsda-doom and draw its\nframes (show)",
     nullptr, &Options::inGame},
    {'F', nullptr, "--frames", "FILE",
     "also keep every frame, raw RGB24 640 x 480\n(show --in-game)", &Options::frames},
    {'P', nullptr, "--positions", "FILE",
     "also write where each frame is in the sheet,\nas JSON (FILE.json) or tab-separated (show)",
     &Options::positions},
    {'l', "-l", "--list", nullptr,
     "list the game archives found, where, and which\ngame each is, in the order init takes "
     "them\n(init)",
     nullptr, &Options::list},
    {'h', "-h", "--help", nullptr, "show this help and exit"},
    {'V', nullptr, "--version", nullptr, "show the version and exit"},
};

constexpr CommandRow kCommands[] = {
    {"init", "l", 0, 1, "", "[ARCHIVE | --list]",
     "copy ARCHIVE (the first game archive found) here as doom2.wad or\n"
     "doom.wad and make its map, so that huevox2 can run here\n",
     runInit},
    {"make", "ofr", 0, 1, "", "[ARCHIVE] [-o FILE] [--force [--accept-recoloured]]",
     "write the pixel map of ARCHIVE to FILE (play.dat)\n", runMake},
    {"check", "", 0, 2, "", "[ARCHIVE] [MAP]",
     "tell whether MAP (play.dat) fits ARCHIVE, as huevox2 checks it, and\n"
     "whether it names every player sprite pixel\n",
     runCheck},
    {"palette", "otfpc", 0, 1, "",
     "[ARCHIVE] [-o FILE.png | --terminal]\n"
     "          [--paint 'COLOURS' [--coverage A|P|S]]",
     "draw the 256 colours with their numbers (palette.png), marking the\n"
     "suit and the colours that Partial keeps; with --paint, framing the\n"
     "colours that paint gives\n",
     runPalette},
    {"show", "ostfamgFpcP", 0, 1, "",
     "[ARCHIVE] [-o FILE.png] [--sprite NAME] [--terminal] [--as 'WORDS']\n"
     "       [--positions FILE]\n"
     "  show --in-game [ARCHIVE] [-o FILE.png] [--frames FILE] [--as 'WORDS']\n"
     "       [--positions FILE]\n"
     "  show ... --paint 'COLOURS' [--coverage A|P|S] instead of --as",
     "draw the player sprites as a PNG sheet (sprites.png), or one frame\n"
     "(PLAYA1) in the terminal; with --as, as that run would leave them;\n"
     "with --in-game, the marine as dsda-doom draws it, turning, walking\n"
     "and firing (in-game.png); with --paint, as paint would leave them\n",
     runShow},
    {"pwad", "ofampc", 0, 1, "",
     "-o FILE.wad [--as 'WORDS' | --paint 'COLOURS' [--coverage A|P|S]]\n"
     "          [ARCHIVE]",
     "write the player sprites (S_START, PLAY*, S_END) to a patch archive\n"
     "that a source port loads with -file (chocolate-doom: -merge), leaving\n"
     "ARCHIVE untouched; with --paint, as paint would leave them\n",
     runPwad},
    {"paint", "cT", 1, 2, "a colour", "COLOUR [COLOUR2] [--coverage A|P|S] [--table]",
     "recolour the player sprites of the archive here in place, as huevox2\n"
     "does, through play.dat, keeping their shades: each base colour that\n"
     "the coverage recolours (the suit when not given) gets the palette\n"
     "colour nearest COLOUR at its own lightness; with COLOUR2 the two\n"
     "alternate pixel by pixel; 'huevox2 R' puts the original colours back\n",
     runPaint},
    {"explain", "", 1, 64, "the words of a huevox2 run", "'WORDS'",
     "tell how huevox2 reads WORDS, what follows its name, and warn where\n"
     "they do not do what they seem to (words that begin with - after --)\n",
     runExplain},
    {"demo-wad", "f", 1, 1, "the name of the archive to write", "FILE [--force]",
     "write a small archive of our own with a figure in a green suit\n", runDemoWad},
};

// show where --in-game is not offered (systemWords().inGameOffered).
constexpr const char* kShowUsageWithoutInGame =
    "[ARCHIVE] [-o FILE.png] [--sprite NAME] [--terminal] [--as 'WORDS']\n"
    "       [--positions FILE]\n"
    "  show ... --paint 'COLOURS' [--coverage A|P|S] instead of --as";
constexpr const char* kShowHelpWithoutInGame =
    "draw the player sprites as a PNG sheet (sprites.png), or one frame\n"
    "(PLAYA1) in the terminal; with --as, as that run would leave them;\n"
    "with --paint, as paint would leave them\n";

// The lines after the options, in this system's words.
const std::string& epilogue() {
  const char q = systemWords().quote;
  static const std::string text =
      std::string(
          "\n"
          "ARCHIVE is the one huevox2 would patch when left out: doom.wad, else\n"
          "doom2.wad, in the current directory, in any letter case; for init it is\n"
          "the archive to copy, ") +
      systemWords().freedoomSource +
      "\n"
      "WORDS are what huevox2 takes after its name (" +
      q + "C S 176 200" + q + ", " + q + "112 A" + q + ", " + q + "R" + q +
      "),\n"
      "read by the same rules. The map for --as and --paint is --map, else\n"
      "play.dat, else the map that make would write for ARCHIVE.\n"
      "\n"
      "COLOURS are one COLOUR or two (" +
      q + "red" + q + ", " + q + "red blue" + q +
      "); a COLOUR is #RRGGBB,\n"
      "a palette index (its colour), or red, orange, yellow, green, cyan, blue,\n"
      "purple, pink, brown, white, gray, black, or player2, player3, player4\n"
      "(the engine's own suits of those players: indigo, brown, red).\n";
  return text;
}

int run(int argc, char** argv) {
  std::vector<CommandRow> commands(std::begin(kCommands), std::end(kCommands));
  std::vector<OptionRow> options(std::begin(kOptions), std::end(kOptions));
  if (!systemWords().inGameOffered) {
    std::erase_if(options, [](const OptionRow& row) { return row.key == 'g' || row.key == 'F'; });
    for (CommandRow& row : commands) {
      if (std::string_view(row.name) != "show") continue;
      row.usage = kShowUsageWithoutInGame;
      row.description = kShowHelpWithoutInGame;
    }
  }
  const Tables tables = {
      commands,
      options,
      "Prepares a folder for huevox2, makes and checks its pixel maps (play.dat),\n"
      "and shows the palette and the player sprites, as they are or as a run\n"
      "would leave them.\n",
      epilogue().c_str(),
  };
  Parsed parsed = parseArguments(programArguments(argc, argv), tables, HUEVOX2_VERSION);
  writeOut(visibleText(parsed.out));
  writeError(visibleText(parsed.error));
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
