/*
 * Tests the help text and the argument parsing on a small set of tables of its own, so that
 * expected texts do not shift when a real command changes. One test reads the real tables instead
 * and holds each command's usage to the option keys it lists. Expected wording that depends on the
 * system or on the table of coverages is computed here rather than written out.
 */
#include "mapper/commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "mapper/shared/messages.h"
#include "platform/game_places.h"
#include "recolour/coverage.h"

namespace huevox::mapper {
namespace {

// Fills the `run` field of the test rows; parsing only returns the row and does not call it.
int runNothing(const Options&) {
  return 0;
}

// The rows cover the shapes that the help treats differently: with and without a short name, value
// or switch, empty help, and help that must be broken. At a width of 46 the help of --as breaks
// after "take", where the line has 44 characters; " two" would make it 48.
constexpr OptionRow kTestOptions[] = {
    {'o', "-o", "--output", "FILE", "where to write", &Options::output},
    {'f', "-f", "--force", nullptr, "replace", nullptr, &Options::force},
    {'a', nullptr, "--as", "'WORDS'", "a run's words, in a help long enough to take two lines",
     &Options::as},
    {'c', nullptr, "--coverage", "{coverages}", "{coverage names}", &Options::coverage},
    {'l', "-l", "--list", nullptr, "", nullptr, &Options::list},
    {'h', "-h", "--help", nullptr, "show this help and exit"},
    {'V', nullptr, "--version", nullptr, "show the version and exit"},
};

constexpr OptionNote kMarkNotes[] = {{'f', "mark over"}, {'l', "list them"}};

// The usage of mark names --coverage although its keys are f and l. That only serves to show
// {coverages} written out in a usage; the test that compares usages with keys reads the real
// tables.
constexpr CommandRow kTestCommands[] = {
    {"write", "ofac", 0, 1, "", "[ARCHIVE] [-o FILE]", "write it\nin two lines\n", runNothing},
    {"need", "", 1, 2, "a name", "NAME [OTHER]", "needs one\n", runNothing},
    {"mark", "fl", 0, 0, "", "[--coverage {coverages}]", "marks\n", runNothing, kMarkNotes},
};

constexpr Tables kTestTables = {kTestCommands, kTestOptions, "Intro.\n", "\nAfter.\n"};

// `text` with each ' but the apostrophe as this system's quote.
std::string inSystemQuotes(std::string text) {
  // Knows an apostrophe only as 's followed by a blank, which is enough for "a run's words". An
  // expected text with another kind of apostrophe would need more than this.
  for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 1)) {
    if (text.compare(at, 3, "'s ") != 0) text[at] = platform::systemWords().quote;
  }
  return text;
}

Parsed parse(std::vector<std::string> args) {
  return parseArguments(args, kTestTables, "9.9");
}

TEST(CommandTable, UsageTextReadsEveryRow) {
  const std::string text = usageText(kTestTables);
  // rfind from position 0 can match only at the start, so 0 means that the text begins with these
  // lines.
  EXPECT_EQ(text.rfind("Usage: huevox2-map COMMAND [OPTION]... [FILE]...\nIntro.\n", 0), 0u);
  EXPECT_NE(text.find("\nCommands:\n  write [ARCHIVE] [-o FILE]\n        write it\n"
                      "        in two lines\n  need NAME [OTHER]\n        needs one\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n        marks\n\nAfter.\n"), std::string::npos);
  // Each option's help names the commands that take it, a command with a
  // note of its own after that note.
  EXPECT_NE(text.find("\n  -o, --output FILE   where to write (write)\n"), std::string::npos);
  // Both ways of naming a command in one line: write has no note for f and stands in brackets
  // after the help, mark has one and follows its note.
  EXPECT_NE(text.find("\n  -f, --force         replace (write); mark over (mark)\n"),
            std::string::npos);
  // The option's own help is empty and only mark takes it, so the line must begin with the note
  // and not with "; ".
  EXPECT_NE(text.find("\n  -l, --list          list them (mark)\n"), std::string::npos);
  // Filled into lines under its column; the quotes around words to type are
  // this system's, an apostrophe stays.
  EXPECT_NE(text.find(inSystemQuotes("\n      --as 'WORDS'    a run's words, in a help long enough "
                                     "to take\n                      two lines (write)\n")),
            std::string::npos);
  // The coverages are the table's, in its order.
  std::string letters;
  // Joined with commas first and mended at the last one below, a different way to the text that
  // withTableWords builds, so the two check each other.
  std::string names;
  for (const CoverageRule& rule : kCoverages) {
    letters += (letters.empty() ? "" : "|") + std::string(1, rule.letter);
    names += std::string(names.empty() ? "" : ", ") + "[" + rule.letter + "]" +
             std::string(rule.name.substr(1));
  }
  if (const auto last = names.rfind(", "); last != std::string::npos)
    names.replace(last, 2, " or ");
  EXPECT_NE(text.find("\n  mark [--coverage " + letters + "]\n"), std::string::npos);
  EXPECT_NE(text.find("\n      --coverage " + letters + "\n                      " + names +
                      " (write)\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n      --version       show the version and exit\n"), std::string::npos);
}

// The keys of the options that `usage` names ("[-o FILE] [--force]"), and
// '?' for a name that is no option of `tables`.
std::set<char> optionsNamed(const Tables& tables, const std::string& usage) {
  std::set<char> keys;
  for (std::size_t at = 0; at < usage.size(); ++at) {
    // A dash counts only at the start of a word, so the second dash of --force or one inside a
    // word does not start another name.
    const bool wordStart =
        at == 0 || std::string_view(" [|\n").find(usage[at - 1]) != std::string_view::npos;
    if (usage[at] != '-' || !wordStart) continue;
    // Stops at the first character that is neither a dash nor a lower-case letter, such as a blank
    // or ]. At the end of the text it is npos, and substr then takes the rest.
    const std::size_t end = usage.find_first_not_of("-abcdefghijklmnopqrstuvwxyz", at);
    const std::string name = usage.substr(at, end - at);
    char key = '?';
    for (const OptionRow& row : tables.options) {
      if (name == row.longName || (row.shortName != nullptr && name == row.shortName))
        key = row.key;
    }
    keys.insert(key);
  }
  return keys;
}

// A command's usage in the help names every option that it takes, and no
// other (the manual's synopsis is held to the usage).
TEST(CommandTable, EachUsageNamesTheOptionsOfItsCommand) {
  const Tables& tables = commandTables();
  for (const CommandRow& command : tables.commands) {
    std::set<char> taken;
    // Goes through the option table rather than the characters of `command.options`, so keys whose
    // option this system does not offer are left out, just as their form is left out of the usage.
    for (const OptionRow& row : tables.options) {
      if (std::string_view(command.options).find(row.key) != std::string_view::npos) {
        taken.insert(row.key);
      }
    }
    EXPECT_EQ(optionsNamed(tables, command.usage), taken) << command.name;
  }
  // The test's own reading, on a usage that lacks an option.
  EXPECT_EQ(optionsNamed(kTestTables, "[ARCHIVE] [-o FILE | --bad]"), (std::set<char>{'o', '?'}));
}

TEST(CommandTable, HelpAndVersionAnswerWhereverTheyStand) {
  // There is no paint command in the test tables, so that line also shows that help is answered
  // before the command is looked up.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"write", "-h"}, {"paint", "--help"}, {"write", "-o", "x", "--help"}}) {
    const Parsed parsed = parse(args);
    EXPECT_EQ(parsed.status, kSuccess);
    EXPECT_EQ(parsed.out, usageText(kTestTables));
    EXPECT_EQ(parsed.command, nullptr);
  }
  EXPECT_EQ(parse({"--version"}).out, "huevox2-map 9.9\n");
  // After "--" it is an operand.
  const Parsed operand = parse({"write", "--", "--help"});
  ASSERT_NE(operand.command, nullptr);
  EXPECT_EQ(operand.options.operands, std::vector<std::string>{"--help"});
}

TEST(CommandTable, RefusedLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Each line fails at a different check, from the missing command to the operand counts. "need x
  // -f" uses an option that exists but that need does not list, and --output= is named in its
  // message without the =.
  const Case cases[] = {
      {{}, "no command given"},
      {{"paint"}, "unknown command 'paint'"},
      {{"write", "--colour"}, "unknown option '--colour'"},
      {{"need", "x", "-f"}, "'need' takes no option '-f'"},
      {{"write", "-o"}, "option '-o' needs a value"},
      {{"write", "--output="}, "option '--output' needs a value"},
      {{"write", "--force=yes"}, "option '--force' takes no value"},
      {{"write", "a", "b"}, "too many operands for 'write'"},
      {{"need"}, "need needs a name"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = parse(c.args);
    EXPECT_EQ(parsed.status, kFailed) << c.error;
    EXPECT_EQ(parsed.command, nullptr);
    EXPECT_EQ(parsed.error, std::string("huevox2-map: ") + c.error + "\n" +
                                "For more information: huevox2-map --help\n");
  }
}

TEST(CommandTable, OptionsAndOperandsGoToTheirFields) {
  // Mixes the ways to give an option: a value after =, a switch, and a value in the next argument.
  // The lone - must come out as an operand.
  const Parsed parsed = parse({"write", "-", "--as=C S 1 2", "-f", "--output", "x.png"});
  // Compares addresses: the parser must hand back the row of the table itself, not a copy.
  ASSERT_EQ(parsed.command, &kTestCommands[0]);
  EXPECT_FALSE(parsed.status);
  EXPECT_EQ(parsed.options.command, "write");
  EXPECT_EQ(parsed.options.operands, std::vector<std::string>{"-"});
  EXPECT_EQ(parsed.options.as, "C S 1 2");
  EXPECT_EQ(parsed.options.output, "x.png");
  EXPECT_TRUE(parsed.options.force);
  EXPECT_FALSE(parsed.options.terminal);

  // Two operands are the most that need takes, so the upper limit itself is still accepted.
  const Parsed two = parse({"need", "a", "b"});
  ASSERT_EQ(two.command, &kTestCommands[1]);
  EXPECT_EQ(two.options.operands, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace huevox::mapper
