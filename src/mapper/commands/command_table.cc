/*
 * Turns the arguments of huevox2-map into a command row with filled options, and writes the help,
 * both from the same tables. parseArguments looks for help and version first, then finds the
 * command and hands each option to takeOption, which writes through the row's member pointer into
 * Options; a refusal or an answer comes back in Parsed with no command set. usageText walks the
 * same rows and sends their words through a chain of rewriters before breaking them into lines.
 * commandTables builds the tables once, fitted to what this system offers, in storage that lasts
 * as long as the program.
 */
#include "mapper/commands/command_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapper/commands/commands.h"
#include "mapper/commands/engine_hints.h"
#include "mapper/paint/paint.h"
#include "mapper/shared/messages.h"
#include "platform/game_places.h"
#include "recolour/coverage.h"

#include "services/text.h"

namespace huevox::mapper {
namespace {

// parseArguments compares these two keys with OptionRow::key, so they must match the --help and
// --version rows of kOptions; otherwise both options would fall through to takeOption and be
// refused.
constexpr char kHelpKey = 'h';
constexpr char kVersionKey = 'V';
constexpr std::size_t kOptionColumn = 22;
// The widest line of an option's help, after its column, and of the
// paragraph of colours.
constexpr std::size_t kOptionHelpWidth = 46;
constexpr std::size_t kParagraphWidth = 72;
// The widest line of a command's help, after its indent, where it is filled.
constexpr std::size_t kDescriptionWidth = 70;

// Matches the whole argument exactly, so neither a bundle such as -fo nor a shortened long name is
// found. The null test has to come first, because comparing a std::string with a null pointer is
// undefined.
const OptionRow* findOption(const Tables& tables, const std::string& name) {
  for (const OptionRow& row : tables.options) {
    if ((row.shortName != nullptr && name == row.shortName) || name == row.longName) return &row;
  }
  return nullptr;
}

// The row returned ends up in Parsed::command, so the tables must outlive the result of the parse.
const CommandRow* findCommand(const Tables& tables, const std::string& name) {
  for (const CommandRow& row : tables.commands) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The tables write the quotes around words to type as ', which becomes this
// system's quote; a ' between two letters is an apostrophe ("a run's") and
// stays.
std::string withSystemQuotes(const std::string& text) {
  // Only single characters are exchanged, so the length stays the same and the caller may fill
  // lines before or after this step.
  std::string quoted = text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\'') continue;
    // A ' at either end of the text has no letter on one side and counts as a quote, as both do in
    // 'WORDS'. So does one after a plural, as in "engines' ", since a blank follows it; such a
    // wording in a table would come out with a system quote.
    const bool apostrophe =
        i > 0 && i + 1 < quoted.size() && isLetter(quoted[i - 1]) && isLetter(quoted[i + 1]);
    if (!apostrophe) quoted[i] = platform::systemWords().quote;
  }
  return quoted;
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // found again and the loop ends. `from` must not be empty, as an empty string matches at every
  // position.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The tables say "the terminal" for what this system's users call it (the
// option's name, --terminal, stays).
std::string withSystemWords(std::string text) {
  replaceAll(text, "the terminal", std::string("the ") + platform::systemWords().terminal);
  return text;
}

// `text` with {coverages} and {coverage names} written out from the table of
// coverages ("A|P|S", "[A]ll, [P]artial or [S]uit"), and {engine switches}
// from the engines' ("-file (chocolate-doom: -merge)").
std::string withTableWords(std::string text) {
  std::string names;
  for (std::size_t i = 0; i < kCoverages.size(); ++i) {
    const CoverageRule& rule = kCoverages[i];
    // The first name gets nothing before it, the last one " or ", and those between a comma.
    names += i == 0 ? "" : i + 1 == kCoverages.size() ? " or " : ", ";
    // The letter in brackets takes the place of the name's first character, so each name in the
    // table must begin with its own letter and must not be empty.
    names += "[" + std::string(1, rule.letter) + "]" + std::string(rule.name.substr(1));
  }
  replaceAll(text, "{coverage names}", names);
  replaceAll(text, "{coverages}", coverageLetters("|", "|"));
  replaceAll(text, "{engine switches}", switchesInShort());
  return text;
}

// The words of `text` in lines of at most `width` characters (a longer word
// on a line of its own).
std::vector<std::string> filled(const std::string& text, std::size_t width) {
  // Blanks and line breaks both only separate words here, so the breaks of the input are lost and
  // runs of blanks shrink to one. Empty text gives no lines at all, which matters to the option
  // loop of usageText.
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    // The last word has no separator after it; the minimum turns npos into the end of the text,
    // and `at` then passes the size and ends the loop.
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The 1 is the blank before the word. With a width of 46, a line of 40 takes a word of 5 (46
    // in all) but not one of 6. The test for an empty line keeps an overlong word from pushing an
    // empty line before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

const OptionNote* noteOf(const CommandRow& command, char key) {
  for (const OptionNote& note : command.notes) {
    if (note.key == key) return &note;
  }
  return nullptr;
}

// An option's help followed by the commands that take it, each command with
// a note of its own after that note: "draw ... (show, pwad); mark its
// colours on the chart (palette)".
std::string optionHelp(const Tables& tables, const OptionRow& row) {
  // A command goes into just one of the two lists: into `notes` if it has a note for this key,
  // else into `taking`. Both follow the order of the command table.
  std::string taking;
  std::string notes;
  for (const CommandRow& command : tables.commands) {
    // The key is looked up as a character of the command's key string, so keys must differ between
    // options. No command row lists h or V, which is why their help ends without brackets.
    if (std::strchr(command.options, row.key) == nullptr) continue;
    if (const OptionNote* note = noteOf(command, row.key)) {
      notes += std::string("; ") + note->help + " (" + command.name + ")";
    } else {
      taking += (taking.empty() ? "" : ", ") + std::string(command.name);
    }
  }
  std::string help = row.help;
  if (!taking.empty()) help += " (" + taking + ")";
  // Each note begins with "; " to part it from what stands before. Where there is nothing before,
  // as for --list, whose own help is empty and whose commands init and paint both have notes,
  // those two characters are cut off.
  help += help.empty() && !notes.empty() ? notes.substr(2) : notes;
  return withTableWords(help);
}

// The colours that have a name, as the help lists them: a name for the
// colour of the name before it in brackets after that one, the engines'
// translations last ("..., gray (grey), black, or player2, player3, player4").
std::string colourNames() {
  std::string plain;
  std::string engines;
  const NamedColour* before = nullptr;
  for (const NamedColour& named : namedColours()) {
    // Binds to one of the two lists, so the code below appends to the right one while the walk
    // keeps the order of namedColours().
    std::string& list = named.engineRamp ? engines : plain;
    // Only the name directly before is compared, so names of the same colour must be neighbours in
    // namedColours() to be shown as aliases. An engine translation is never an alias, whatever its
    // rgb.
    const bool alias =
        before != nullptr && !named.engineRamp && !before->engineRamp && before->rgb == named.rgb;
    if (alias) {
      list += " (" + std::string(named.name) + ")";
    } else {
      list += (list.empty() ? "" : ", ") + std::string(named.name);
    }
    // Moves on after an alias too, so a third name of the same colour gets brackets of its own.
    before = &named;
  }
  // With one list empty, the other stands alone, without a stray ", or ".
  if (plain.empty() || engines.empty()) return plain + engines;
  return plain + ", or " + engines;
}

// Starts from a fresh Parsed, so options read before the refusal are dropped and `command` stays
// null.
Parsed refuse(const std::string& message) {
  Parsed parsed;
  parsed.status = kFailed;
  parsed.error = "huevox2-map: " + message + "\n" + tryHelpLine();
  return parsed;
}

Parsed answer(std::string text) {
  Parsed parsed;
  parsed.status = kSuccess;
  parsed.out = std::move(text);
  return parsed;
}

// Reads the option `args[at]` (and its value, which may be the next
// argument: `at` then moves on) into `options`. The words of the refusal of
// an option that is not to be had.
std::optional<std::string> takeOption(const Tables& tables, const CommandRow& command,
                                      const std::vector<std::string>& args, std::size_t& at,
                                      Options& options) {
  // A copy, because the part from = on is cut off below and the messages then name the option
  // alone: --output= is refused as '--output'.
  std::string arg = args[at];
  std::optional<std::string> attached;
  // Only long options are split, and at the first =, so --as=a=b has the value a=b, while -o=x is
  // looked up whole and is unknown.
  if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
    attached = arg.substr(equals + 1);
    arg.resize(equals);
  }
  const OptionRow* row = findOption(tables, arg);
  if (row == nullptr) return "unknown option " + quotedWord(arg);
  // An option that exists but is not listed by this command gets a message of its own. This also
  // stops --help=x, which the early scan of parseArguments does not match: the rows of help and
  // version have no member pointer, so they must not get past this point.
  if (std::strchr(command.options, row->key) == nullptr) {
    return quotedWord(options.command) + " takes no option " + quotedWord(arg);
  }
  // A row without a value name must have `flag` set, and one with a value name must have `text`
  // set; the pointer is used below without a test.
  if (row->value == nullptr) {
    if (attached) return "option " + quotedWord(arg) + " takes no value";
    options.*(row->flag) = true;
    return std::nullopt;
  }
  std::string value;
  if (attached) {
    value = *attached;
  } else if (at + 1 < args.size()) {
    // Takes the next argument whatever it looks like, so in "-o -f" the file is named -f. Moving
    // `at` keeps the caller from reading the value again as an operand.
    value = args[++at];
  } else {
    return "option " + quotedWord(arg) + " needs a value";
  }
  if (value.empty()) return "option " + quotedWord(arg) + " needs a value";
  // An option given twice keeps its last value.
  options.*(row->text) = value;
  return std::nullopt;
}

// The order of the rows is their order in the help. In a switch, the nullptr after the help fills
// `text`, so that the member pointer behind it lands in `flag`.
constexpr OptionRow kOptions[] = {
    {'o', "-o", "--output", "FILE", "where to write", &Options::output},
    {'a', nullptr, "--as", "'WORDS'",
     "draw or write the sprites as huevox2 run with WORDS would leave them", &Options::as},
    {'p', nullptr, "--paint", "'COLOURS'",
     "draw or write the sprites as paint with COLOURS would leave them", &Options::paint},
    {'c', nullptr, "--coverage", "{coverages}",
     "what a paint recolours: {coverage names}, the default", &Options::coverage},
    {'C', nullptr, "--colours", "256|24bit",
     "draw in the nearest of 256 colours, or in 24-bit colour, whatever the terminal says it "
     "shows",
     &Options::colours},
    {'T', nullptr, "--table", nullptr,
     "print the base colour to new colour table and write nothing", nullptr, &Options::table},
    {'m', nullptr, "--map", "MAP", "the map for --as or --paint, instead of play.dat",
     &Options::map},
    {'f', "-f", "--force", nullptr, "replace a file that exists", nullptr, &Options::force},
    {'r', nullptr, "--accept-recoloured", nullptr,
     "with --force: replace the map of a recoloured archive, taking its present colours as the "
     "original ones, for a map that is lost",
     nullptr, &Options::acceptRecoloured},
    {'s', "-s", "--sprite", "NAME", "draw only this sprite", &Options::sprite},
    {'z', nullptr, "--scale", "N", "draw each pixel of --sprite as N x N, 1 to 16",
     &Options::scale},
    {'t', "-t", "--terminal", nullptr, "draw in the terminal", nullptr, &Options::terminal},
    {'g', nullptr, "--in-game", nullptr, "play the marine in dsda-doom and draw its frames",
     nullptr, &Options::inGame},
    {'F', nullptr, "--frames", "FILE", "also keep every frame of --in-game, raw RGB24 640 x 480",
     &Options::frames},
    {'P', nullptr, "--positions", "FILE",
     "also write where each frame is in the sheet, as JSON (FILE.json) or tab-separated",
     &Options::positions},
    {'l', "-l", "--list", nullptr, "", nullptr, &Options::list},
    {'h', "-h", "--help", nullptr, "show this help and exit"},
    {'V', nullptr, "--version", nullptr, "show the version and exit"},
};

constexpr OptionNote kInitNotes[] = {
    {'l',
     "list the game archives found, where, and which game each is, in the order init takes "
     "them"},
};
constexpr OptionNote kPaletteNotes[] = {{'p', "mark its colours on the chart"}};
constexpr OptionNote kPaintNotes[] = {{'l', "the named colours, each with the suit it gives"}};

// The second field lists option keys and the two numbers are the fewest and most operands; these
// are what the parser enforces. The usage is only printed, so a change of the keys needs the same
// change there. The text for a missing operand is read only when too few are given, so it is empty
// where the fewest is 0. Further lines of a usage carry their own indent in the string.
constexpr CommandRow kCommands[] = {
    {"init", "l", 0, 1, "", "[ARCHIVE | --list]",
     "copy ARCHIVE (the first game archive found) here as doom2.wad or\n"
     "doom.wad and make its map, so that huevox2 can run here\n",
     runInit, kInitNotes},
    {"make", "ofr", 0, 1, "", "[ARCHIVE] [-o FILE] [--force [--accept-recoloured]]",
     "write the pixel map of ARCHIVE to FILE (play.dat)\n", runMake},
    {"check", "", 0, 2, "", "[ARCHIVE] [MAP]",
     "tell whether MAP (play.dat) fits ARCHIVE, as huevox2 checks it, and\n"
     "whether it names every player sprite pixel\n",
     runCheck},
    {"palette", "otfpc", 0, 1, "",
     "[ARCHIVE] [-o FILE.png | --terminal]\n"
     "          [--paint 'COLOURS' [--coverage {coverages}]] [--force]",
     "draw the 256 colours with their numbers (palette.png), marking the\n"
     "suit and the colours that Partial keeps; with --paint, framing the\n"
     "colours that paint gives\n",
     runPalette, kPaletteNotes},
    {"show", "ostfamgFpcPz", 0, 1, "",
     "[ARCHIVE] [-o FILE.png] [--sprite NAME [--scale N]] [--terminal]\n"
     "       [--as 'WORDS'] [--map MAP] [--positions FILE] [--force]\n"
     "  show --in-game [ARCHIVE] [-o FILE.png] [--frames FILE] [--as 'WORDS']\n"
     "       [--map MAP] [--positions FILE] [--force]\n"
     "  show ... --paint 'COLOURS' [--coverage {coverages}] instead of --as",
     "draw the player sprites as a PNG sheet (sprites.png), or one frame\n"
     "(PLAYA1) in the terminal; with --as, as that run would leave them;\n"
     "with --in-game, the marine as dsda-doom draws it, turning, walking\n"
     "and firing (in-game.png); with --paint, as paint would leave them\n",
     runShow},
    {"pwad", "ofampc", 0, 1, "",
     "-o FILE.wad [--as 'WORDS' | --paint 'COLOURS' [--coverage {coverages}]]\n"
     "          [--map MAP] [--force] [ARCHIVE]",
     "write the player sprites (S_START, PLAY*, S_END) to a patch archive\n"
     "that a source port loads with {engine switches}, leaving\n"
     "ARCHIVE untouched; with --paint, as paint would leave them\n",
     runPwad},
    {"paint", "cTl", 0, 2, "a colour",
     "COLOUR [COLOUR2] [--coverage {coverages}] [--table] | --list",
     "recolour the player sprites of the archive here in place, as huevox2\n"
     "does, through play.dat, keeping their shades: each base colour that\n"
     "the coverage recolours (the suit when not given) gets the palette\n"
     "colour nearest COLOUR at its own lightness; with COLOUR2 the two\n"
     "alternate pixel by pixel (undone by huevox2 R, the original colours);\n"
     "with --list, the named colours and the suit each gives here\n",
     runPaint, kPaintNotes},
    {"pick", "cC", 0, 2, "", "[COLOUR [COLOUR2]] [--coverage {coverages}] [--colours 256|24bit]",
     "choose the colour by looking: the marine drawn in the terminal as\n"
     "paint would leave it, again at every key (hue, lightness, saturation,\n"
     "named colours, a second colour, the coverage, its rotations), from\n"
     "COLOUR (paint's words), else from the colours the archive has now;\n"
     "Enter paints as the paint command shown on the screen would\n",
     runPick},
    {"explain", "", 1, 64, "the words of a huevox2 run", "'WORDS'",
     "tell how huevox2 reads WORDS, what follows its name, and warn where\n"
     "they do not do what they seem to (words that begin with - after --)\n",
     runExplain},
    {"demo-wad", "f", 1, 1, "the name of the archive to write", "FILE [--force]",
     "write a small archive of our own with a figure in a green suit\n", runDemoWad},
};

// The synopsis of show less its --in-game form (to the next form), where
// --in-game is not offered (systemWords().inGameOffered): the rest as the
// row has it, so that no option of the other forms is left out.
std::string withoutInGameForm(std::string usage) {
  // The leading line break and two blanks match a form only at the start of its line. They must
  // agree with how the show row is laid out, or the usage comes back unchanged.
  const std::size_t form = usage.find("\n  show --in-game");
  if (form == std::string::npos) return usage;
  // Starts one past the form so as not to find it again. In the show row the next hit is the line
  // "show ... --paint", so both lines of the --in-game form go and that one stays.
  const std::size_t next = usage.find("\n  show", form + 1);
  usage.erase(form, next == std::string::npos ? std::string::npos : next - form);
  return usage;
}

// show where --in-game is not offered.
constexpr const char* kShowHelpWithoutInGame =
    "draw the player sprites as a PNG sheet (sprites.png), or one frame\n"
    "(PLAYA1) in the terminal; with --as, as that run would leave them;\n"
    "with --paint, as paint would leave them\n";

// The lines after the options, in this system's words.
const std::string& epilogue() {
  // usageText prints the epilogue as it is, without withSystemQuotes or withTableWords, so the
  // system's quote has to be put in here.
  const char q = platform::systemWords().quote;
  static const std::string text = [q] {
    std::string lines =
        std::string(
            "\n"
            "ARCHIVE is the one huevox2 would patch when left out: doom.wad, else\n"
            "doom2.wad, in the current directory, in any letter case; for init it is\n"
            "the archive to copy, ") +
        platform::systemWords().freedoomSource +
        "\n"
        "WORDS are what huevox2 takes after its name (" +
        q + "C S 176 200" + q + ", " + q + "112 A" + q + ", " + q + "R" + q +
        "),\n"
        "read by the same rules. The map for --as and --paint is --map, else\n"
        "play.dat, else the map that make would write for ARCHIVE.\n"
        "\n";
    // Filled by width, unlike the lines above with their fixed breaks, because its length depends
    // on the names that colourNames() finds.
    std::string colours =
        std::string("COLOURS are one COLOUR or two (") + q + "red" + q + ", " + q + "red blue" + q +
        "); a COLOUR is #RRGGBB, a palette index (its colour), or " + colourNames() +
        " (the engine's own suits of those players: indigo, brown, red).";
    for (const std::string& line : filled(colours, kParagraphWidth)) lines += line + '\n';
    return lines;
  }();
  return text;
}

}  // namespace

// The rows hold bare pointers and Tables holds spans, so everything they lead to is static here:
// the two vectors, the shortened usage and the epilogue. The vectors must not change size once
// `tables` is built.
const Tables& commandTables() {
  // Without show --in-game where it is not offered.
  static const std::vector<CommandRow> commands = [] {
    std::vector<CommandRow> rows(std::begin(kCommands), std::end(kCommands));
    for (CommandRow& row : rows) {
      // The key string of show still holds g and F where the game is not offered. That does no
      // harm to the help or the parser, as both options are erased from the option table below:
      // --in-game is then simply an unknown option.
      if (platform::systemWords().inGameOffered || std::string_view(row.name) != "show") continue;
      // Static because the row keeps only c_str(); a local string would be gone at the end of this
      // turn of the loop. Just the show row gets here, so one string is enough.
      static const std::string usage = withoutInGameForm(row.usage);
      row.usage = usage.c_str();
      row.description = kShowHelpWithoutInGame;
    }
    return rows;
  }();
  static const std::vector<OptionRow> options = [] {
    std::vector<OptionRow> rows(std::begin(kOptions), std::end(kOptions));
    if (!platform::systemWords().inGameOffered) {
      std::erase_if(rows, [](const OptionRow& row) { return row.key == 'g' || row.key == 'F'; });
    }
    return rows;
  }();
  static const Tables tables = {
      commands,
      options,
      "Prepares a folder for huevox2, makes and checks its pixel maps (play.dat),\n"
      "and shows the palette and the player sprites, as they are or as a run\n"
      "would leave them.\n",
      epilogue().c_str(),
  };
  return tables;
}

std::string usageText(const Tables& tables) {
  std::string text = "Usage: huevox2-map COMMAND [OPTION]... [FILE]...\n";
  text += tables.intro;
  text += "\nCommands:\n";
  for (const CommandRow& row : tables.commands) {
    text += std::string("  ") + row.name;
    // Table words go in first, so that quotes within them are turned into the system's as well.
    if (*row.usage != '\0') text += " " + withSystemQuotes(withTableWords(row.usage));
    text += '\n';
    // As the row breaks its lines, or filled anew where the system's words
    // made them longer.
    const std::string table = withTableWords(row.description);
    const std::string description = withSystemWords(table);
    std::vector<std::string> lines = filled(description, kDescriptionWidth);
    // Unchanged text keeps the breaks of its row: "write it\nin two lines\n" gives two lines,
    // where `filled` would have joined them into one. The final line break adds no empty line,
    // since `at` has then reached the end.
    if (description == table) {
      lines.clear();
      for (std::size_t at = 0; at < table.size();) {
        const std::size_t end = std::min(table.find('\n', at), table.size());
        lines.push_back(table.substr(at, end - at));
        at = end + 1;
      }
    }
    for (const std::string& line : lines) text += "        " + withSystemQuotes(line) + '\n';
  }
  text += tables.epilogue;
  text += "\nOptions:\n";
  for (const OptionRow& row : tables.options) {
    std::string left =
        row.shortName != nullptr ? std::string("  ") + row.shortName + ", " : std::string("      ");
    left += row.longName;
    if (row.value != nullptr) left += " " + withSystemQuotes(withTableWords(row.value));
    // At least two blanks part the option from its help. "  -o, --output FILE" has 19 characters
    // and gets 3 blanks; "      --coverage A|P|S" has 22, so its help starts on the next line, at
    // the same column.
    left += left.size() + 1 < kOptionColumn ? std::string(kOptionColumn - left.size(), ' ')
                                            : std::string("\n") + std::string(kOptionColumn, ' ');
    // Help of several lines: each further line under the first.
    const std::vector<std::string> lines =
        filled(withSystemQuotes(withSystemWords(optionHelp(tables, row))), kOptionHelpWidth);
    // `left` is printed only together with a first line of help, so an option with empty help and
    // no command that takes it would not appear at all.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += (i == 0 ? left : std::string(kOptionColumn, ' ')) + lines[i] + '\n';
    }
  }
  text +=
      "\n"
      "Exit status: 0 on success, 1 when the job cannot be done (no PLAYA1, a map\n"
      "that does not fit, a file that exists), 2 on a bad command line or a file\n"
      "error.\n";
  return text;
}

Parsed parseArguments(const std::vector<std::string>& args, const Tables& tables,
                      const char* version) {
  // Help and version answer wherever they stand before "--".
  for (const std::string& arg : args) {
    // The scan does not know which arguments are values, so "--as --help" prints the help rather
    // than taking --help as the words.
    if (arg == "--") break;
    const OptionRow* row = findOption(tables, arg);
    if (row == nullptr) continue;
    if (row->key == kHelpKey) return answer(usageText(tables));
    if (row->key == kVersionKey) return answer(std::string("huevox2-map ") + version + "\n");
  }
  // Tested after the scan, so that --help alone works without a command. From here on args[0] is
  // the command whatever it looks like: a leading -o is an unknown command.
  if (args.empty()) return refuse("no command given");
  Parsed parsed;
  Options& options = parsed.options;
  options.command = args[0];
  const CommandRow* command = findCommand(tables, options.command);
  if (command == nullptr) return refuse("unknown command " + quotedWord(options.command));

  bool operandsOnly = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The test for an empty argument must stand before arg[0]. An empty argument and a lone - are
    // operands, and after -- everything is.
    if (operandsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    // `i` goes in by reference: for "-o x" it comes back on x, and the loop steps past it.
    if (auto refusal = takeOption(tables, *command, args, i, options)) return refuse(*refusal);
  }
  if (options.operands.size() > command->mostOperands) {
    return refuse("too many operands for " + quotedWord(options.command));
  }
  if (options.operands.size() < command->fewestOperands) {
    return refuse(options.command + " needs " + command->missingOperand);
  }
  // Set only once every check has passed, so a result has either a command or a status, never
  // both.
  parsed.command = command;
  return parsed;
}

}  // namespace huevox::mapper
