// huevox2-map's command line as tables: one row per option and one per
// command, read alike by the usage text, the option parsing, the operand
// counts and the dispatch. A new command is one row of the command table; a
// new option is one row of the option table and one field of `Options`.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace huevox::mapper {

// What the command line asked for: the command's operands and the options
// given, each in its own field.
struct Options {
  std::string command;
  std::vector<std::string> operands;
  std::optional<std::string> output;
  std::optional<std::string> sprite;
  std::optional<std::string> as;         // the words of a huevox2 run to draw or write
  std::optional<std::string> map;        // the pixel map to use instead of play.dat
  std::optional<std::string> frames;     // where show --in-game keeps every frame
  std::optional<std::string> positions;  // where show writes the frames' places in its sheet
  std::optional<std::string> paint;      // the colours of a paint to draw or write
  std::optional<std::string> coverage;   // what a paint recolours: A, P or S
  std::optional<std::string> scale;      // show --sprite: pixels per sprite pixel, each way
  std::optional<std::string> colours;    // pick: 256 or 24bit, whatever the terminal says
  bool force = false;
  bool terminal = false;
  bool acceptRecoloured = false;
  bool inGame = false;
  bool table = false;  // paint: print the table, write nothing
  bool list = false;   // init --list: the archives init would take, in order
};

// In the help, {coverages} in an option's value or a command's usage stands
// for the coverage letters ("A|P|S") and {coverage names} in an option's help
// for their names ("[A]ll, [P]artial or [S]uit"), both from the table of
// coverages.
struct OptionRow {
  char key;               // how command rows name the option
  const char* shortName;  // "-o", or nullptr
  const char* longName;   // "--output"
  const char* value;      // the value's name in the help ("FILE"); nullptr for a switch
  // What the option does, filled into lines by the help, which follows it
  // with the commands that take it ("(show, pwad)"); empty where every
  // command that takes it says in a note of its own.
  const char* help;
  std::optional<std::string> Options::*text = nullptr;  // where a value goes
  bool Options::*flag = nullptr;                        // where a switch goes
};

// What an option does for one command where that is not its help: the help
// names that command after the note instead ("...; mark its colours on the
// chart (palette)").
struct OptionNote {
  char key;
  const char* help;
};

struct CommandRow {
  const char* name;
  const char* options;  // keys of the options the command takes
  std::size_t fewestOperands;
  std::size_t mostOperands;
  const char* missingOperand;  // what a command line short of operands lacks
  const char* usage;           // the synopsis after the name
  const char* description;     // lines of help, each ended by '\n'
  int (*run)(const Options&);
  std::span<const OptionNote> notes = {};
};

struct Tables {
  std::span<const CommandRow> commands;
  std::span<const OptionRow> options;
  const char* intro;     // the lines between "Usage:" and the commands
  const char* epilogue;  // the lines after the options
};

// huevox2-map's own tables: its commands and options, the help's
// introduction and its epilogue.
const Tables& commandTables();

// The whole --help text.
std::string usageText(const Tables& tables);

// The outcome of reading the arguments (those after the program's name).
struct Parsed {
  const CommandRow* command = nullptr;  // set when the command is to run
  Options options;
  std::optional<int> status;  // set when the line is answered or refused here
  std::string out;            // to standard output (help, version)
  std::string error;          // to standard error, for a refused line
};

Parsed parseArguments(const std::vector<std::string>& args, const Tables& tables,
                      const char* version);

}  // namespace huevox::mapper
