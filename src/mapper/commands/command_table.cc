#include "mapper/commands/command_table.h"

#include <cstring>

#include "services/program_io.h"

namespace huevox::mapper {
namespace {

constexpr char kHelpKey = 'h';
constexpr char kVersionKey = 'V';
constexpr std::size_t kOptionColumn = 22;

const OptionRow* findOption(const Tables& tables, const std::string& name) {
  for (const OptionRow& row : tables.options) {
    if ((row.shortName != nullptr && name == row.shortName) || name == row.longName) return &row;
  }
  return nullptr;
}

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
  std::string quoted = text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\'') continue;
    const bool apostrophe =
        i > 0 && i + 1 < quoted.size() && isLetter(quoted[i - 1]) && isLetter(quoted[i + 1]);
    if (!apostrophe) quoted[i] = systemWords().quote;
  }
  return quoted;
}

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

}  // namespace

std::string tryHelpLine() {
  return "Try " + typedCommand("huevox2-map --help") + " for more information.\n";
}

std::string usageText(const Tables& tables) {
  std::string text = "Usage: huevox2-map COMMAND [OPTION]... [FILE]...\n";
  text += tables.intro;
  text += "\nCommands:\n";
  for (const CommandRow& row : tables.commands) {
    text += std::string("  ") + row.name;
    if (*row.usage != '\0') text += " " + withSystemQuotes(row.usage);
    text += '\n';
    for (const char* line = row.description; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      if (end == nullptr) end = line + std::strlen(line);
      text += "        " + withSystemQuotes(std::string(line, end)) + '\n';
      line = *end == '\n' ? end + 1 : end;
    }
  }
  text += tables.epilogue;
  text += "\nOptions:\n";
  for (const OptionRow& row : tables.options) {
    std::string left =
        row.shortName != nullptr ? std::string("  ") + row.shortName + ", " : std::string("      ");
    left += row.longName;
    if (row.value != nullptr) left += " " + withSystemQuotes(row.value);
    left += left.size() + 1 < kOptionColumn ? std::string(kOptionColumn - left.size(), ' ')
                                            : std::string("\n") + std::string(kOptionColumn, ' ');
    // Help of several lines: each further line under the first.
    for (const char* line = row.help; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      if (end == nullptr) end = line + std::strlen(line);
      text += (line == row.help ? left : std::string(kOptionColumn, ' ')) +
              withSystemQuotes(std::string(line, end)) + '\n';
      line = *end == '\n' ? end + 1 : end;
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
    if (arg == "--") break;
    const OptionRow* row = findOption(tables, arg);
    if (row == nullptr) continue;
    if (row->key == kHelpKey) return answer(usageText(tables));
    if (row->key == kVersionKey) return answer(std::string("huevox2-map ") + version + "\n");
  }
  if (args.empty()) return refuse("no command given");
  Parsed parsed;
  Options& options = parsed.options;
  options.command = args[0];
  const CommandRow* command = findCommand(tables, options.command);
  if (command == nullptr) return refuse("unknown command '" + options.command + "'");

  bool operandsOnly = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (operandsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    std::optional<std::string> attached;
    if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      attached = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const OptionRow* row = findOption(tables, arg);
    if (row == nullptr) return refuse("unknown option '" + arg + "'");
    if (std::strchr(command->options, row->key) == nullptr) {
      return refuse("'" + options.command + "' takes no option '" + arg + "'");
    }
    if (row->value == nullptr) {
      if (attached) return refuse("option '" + arg + "' takes no value");
      options.*(row->flag) = true;
      continue;
    }
    std::string value;
    if (attached) {
      value = *attached;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return refuse("option '" + arg + "' needs a value");
    }
    if (value.empty()) return refuse("option '" + arg + "' needs a value");
    options.*(row->text) = value;
  }
  if (options.operands.size() > command->mostOperands) {
    return refuse("too many operands for '" + options.command + "'");
  }
  if (options.operands.size() < command->fewestOperands) {
    return refuse(options.command + " needs " + command->missingOperand);
  }
  parsed.command = command;
  return parsed;
}

}  // namespace huevox::mapper
