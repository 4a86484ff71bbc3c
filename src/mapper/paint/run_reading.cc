#include "mapper/paint/run_reading.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "mapper/paint/paint.h"
#include "mapper/paint/run_ends.h"
#include "platform/game_places.h"
#include "recolour/coverage.h"
#include "services/console.h"
#include "services/numbers.h"
#include "services/run_end.h"
#include "services/text.h"
#include "settings/command_line.h"

namespace huevox::mapper {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a word reads as a number from its first character on.
bool beginsWithNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '&') return true;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && isDigit(text[i]);
}

// A plain number: digits with at most one point, nothing else.
bool isPlainNumber(const std::string& text) {
  int digits = 0, points = 0;
  for (char c : text) {
    if (isDigit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

std::vector<std::string> numberWords(const std::vector<std::string>& words) {
  std::vector<std::string> numbers;
  for (const std::string& word : words) {
    if (isPlainNumber(word)) numbers.push_back(word);
  }
  return numbers;
}

// The coverage letter that the words seem to mean: a word that is one, else
// the first letter of a word such as "ALL" or "SUIT"; 0 for none.
char meantLetter(const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) {
    if (words[i].size() == 1 && coverageOfLetter(words[i][0]) != nullptr) return words[i][0];
  }
  for (std::size_t i = from; i < words.size(); ++i) {
    if (coverageOfLetter(words[i][0]) != nullptr) return words[i][0];
  }
  return 0;
}

// "suit", "partial"
std::string lowerName(const CoverageRule& rule) {
  return toLower(rule.name);
}

// "the pixels of base colours 112-127 (the suit)", ...
std::string coveragePhrase(const CoverageRule& rule) {
  const std::string range = std::to_string(rule.low) + "-" + std::to_string(rule.high);
  if (rule.low == std::numeric_limits<int>::min()) return "every pixel that the map names";
  if (rule.recolourInside) {
    return "the pixels of base colours " + range + " (the " + lowerName(rule) + ")";
  }
  return "every pixel but those of base colours " + range + " (" + lowerName(rule) + ")";
}

// What the coverage does to the pixels that keep no new colour.
std::string otherPixelsPhrase(const CoverageRule& rule) {
  const std::string range = std::to_string(rule.low) + "-" + std::to_string(rule.high);
  if (rule.low == std::numeric_limits<int>::min()) return "";
  if (rule.recolourInside) return "every other pixel gets its original colour back";
  return "the pixels of base colours " + range + " get their original colour back";
}

// The byte code a colour gets where the pass uses it, or none where the
// conversion ends the run.
std::optional<int> colourCode(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<int>(rounded);
}

std::string colourText(double value) {
  const std::optional<int> code = colourCode(value);
  if (!code) return "a colour too large to round";
  std::string text = "colour " + std::to_string(*code);
  if (static_cast<double>(*code) != value) {
    char exact[32];
    std::snprintf(exact, sizeof exact, "%g", value);
    text += std::string(" (") + exact + " rounded)";
  }
  return text;
}

void warnRange(double value, const char* which, RunReading& reading) {
  const std::optional<int> code = colourCode(value);
  if (code && *code >= 0 && *code <= 255) return;
  reading.warnings.push_back(
      std::string(which) + " " + colourText(value) + " is outside 0-255: huevox2 stops with \"" +
      messageText(code ? errors::kIllegalFunctionCall : errors::kOverflow) +
      "\" at the first pixel that takes it, before it writes anything; give a colour from 0 to "
      "255.");
}

void readReset(const std::string& text, RunReading& reading) {
  reading.lines.push_back("a reset: every pixel that the map names gets its original colour back");
  if (text == "R" || text == "RESET") return;
  std::string warning = "the first letter is R, so huevox2 resets and reads nothing after it; ";
  const std::string lower = toLower(text);
  bool colourName = false;
  for (const NamedColour& named : namedColours()) colourName = colourName || named.name == lower;
  if (colourName) {
    warning += "huevox2 takes colours by number (" + platform::typedWord("176 S") +
               " for the suit in colour 176); for a colour by name, shades kept, type: " +
               typedCommandLine({"huevox2-map", "paint", lower});
  } else {
    warning += "for a reset " + platform::typedWord("R") +
               " alone says it; for a colour, put its number first (" +
               platform::typedWord("176 S") + ").";
  }
  reading.warnings.push_back(warning);
}

void readColourForm(const std::string& text, const RunSettings& settings, RunReading& reading) {
  const CoverageRule& rule = *findCoverage(settings.coverage);
  std::string line =
      "one colour: " + coveragePhrase(rule) + " in colour " + std::to_string(settings.color);
  reading.lines.push_back(line);
  if (const std::string others = otherPixelsPhrase(rule); !others.empty()) {
    reading.lines.push_back(others);
  }

  const std::vector<std::string> words = wordsOf(text);
  const std::vector<std::string> numbers = numberWords(words);
  const char letter = meantLetter(words, beginsWithNumber(text) ? 1 : 0);
  const std::string meant = (numbers.empty() ? std::string("nnn") : numbers.front()) +
                            (letter != 0 ? std::string(" ") + letter : std::string());
  if (text.size() >= 2 && text[0] == '-' && (text[1] == '-' || !beginsWithNumber(text))) {
    reading.warnings.push_back(
        "huevox2 takes no options but --help, -h and --version, each standing alone; these "
        "words are read as colour " +
        std::to_string(settings.color) + " for " + coveragePhrase(rule) +
        ". For its help, type: " + typedCommandLine({"huevox2", "--help"}));
  } else if (!beginsWithNumber(text)) {
    reading.warnings.push_back("the words do not begin with a number, so huevox2 reads colour " +
                               std::to_string(settings.color) + "; the number comes first: type " +
                               platform::typedWord(meant) + ".");
  }
  // The coverage word: all that follows the first blank.
  const std::size_t blank = text.find(' ');
  if (blank != std::string::npos) {
    const std::vector<std::string> rest = wordsOf(text.substr(blank + 1));
    const bool oneLetter =
        rest.size() == 1 && rest[0].size() == 1 && coverageOfLetter(rest[0][0]) != nullptr;
    if (!oneLetter && beginsWithNumber(text)) {
      std::string restText = text.substr(text.find_first_not_of(' ', blank));
      reading.warnings.push_back(
          "the coverage is all that follows the first blank, " + platform::typedWord(restText) +
          ", and only the single letter " + coverageLetters(", ", " or ", true) +
          " chooses; any other word means the " + lowerName(rule) + ": type " +
          platform::typedWord(
              std::to_string(settings.color) + " " +
              (letter != 0 ? std::string(1, letter) : std::string(rule.name.substr(0, 1)))) +
          ".");
    }
  }
  warnRange(settings.color, "the", reading);
}

// Camouflage takes the last coverage letter it finds anywhere in the
// words: a warning when they hold more than one.
void warnCoverageLetters(const std::string& text, const CoverageRule& rule,
                         const std::string& meant, RunReading& reading) {
  // The letters that the search met, in the order in which they outrank.
  std::string found;
  for (const CoverageRule& each : kCoverages) {
    if (text.find(each.letter) != std::string::npos) found += each.letter;
  }
  if (found.size() > 1) {
    std::string letters;
    for (std::size_t i = 0; i < found.size(); ++i) {
      letters += i == 0 ? "" : i + 1 == found.size() ? " and " : ", ";
      letters += found[i];
    }
    reading.warnings.push_back(
        "the words hold the letters " + letters + ", and huevox2 takes the last of " +
        coverageLetters(", ", ", ") + " that it finds anywhere in them, inside words too: the " +
        lowerName(rule) + "; give one coverage letter: type " + platform::typedWord(meant) + ".");
  }
}

void readCamouflageForm(const std::string& text, const RunSettings& settings, RunReading& reading) {
  const CoverageRule& rule = *findCoverage(settings.coverage);
  reading.lines.push_back("camouflage: " + coveragePhrase(rule) + " in " +
                          colourText(settings.primaryColor) + " and " +
                          colourText(settings.secondaryColor) +
                          " by turns, pixel by pixel in the map's order, the first pixel taking "
                          "the second");
  if (const std::string others = otherPixelsPhrase(rule); !others.empty()) {
    reading.lines.push_back(others);
  }

  const std::vector<std::string> words = wordsOf(text);
  const std::vector<std::string> numbers = numberWords(words);
  const std::string coverageLetter(1, rule.letter);
  const std::string meant = "C " + coverageLetter + " " +
                            (numbers.size() >= 1 ? numbers[0] : std::string("nnn")) + " " +
                            (numbers.size() >= 2 ? numbers[1] : std::string("nnn"));

  warnCoverageLetters(text, rule, meant, reading);

  std::size_t blanks = 0;
  for (char c : text) blanks += c == ' ' ? 1 : 0;
  const std::size_t second = text.find(' ', text.find(' ') + 1);
  const std::size_t third = second == std::string::npos ? second : text.find(' ', second + 1);
  if (third == std::string::npos) {
    if (!numbers.empty()) {
      reading.warnings.push_back(
          "camouflage reads its colours after the second and the third blank, and these words "
          "have " +
          std::to_string(blanks) + ", so huevox2 keeps colours 3 and 0; type " +
          platform::typedWord(meant) + ".");
    }
  } else {
    const std::string primaryText = text.substr(second + 1, third - second - 1);
    const std::string secondaryText = text.substr(third + 1);
    if (!isPlainNumber(primaryText) || !isPlainNumber(secondaryText)) {
      reading.warnings.push_back(
          "the colours are the word after the second blank, " + platform::typedWord(primaryText) +
          ", and all after the third, " + platform::typedWord(secondaryText) +
          ", so huevox2 reads " + colourText(settings.primaryColor) + " and " +
          colourText(settings.secondaryColor) + "; type " + platform::typedWord(meant) + ".");
    }
  }
  warnRange(settings.primaryColor, "the first", reading);
  warnRange(settings.secondaryColor, "the second", reading);
}

}  // namespace

RunReading readRun(std::string_view words) {
  RunReading reading;
  if (words == "--help" || words == "-h") {
    reading.lines.push_back("huevox2 prints its parameter summary and changes nothing");
    return reading;
  }
  if (words == "--version") {
    reading.lines.push_back("huevox2 prints its version and changes nothing");
    return reading;
  }
  const std::string tail = commandTailOf(words);
  if (tail.empty()) {
    reading.lines.push_back("no words: huevox2 asks its questions instead");
    return reading;
  }
  RunSettings settings;
  if (const auto end = endOfRun([&] { parseCommandLine(tail, settings); })) {
    if (end->code == 0) {
      reading.lines.push_back(
          "the help form: huevox2 prints its parameter summary and changes nothing");
    } else {
      reading.lines.push_back("huevox2 stops with \"" + messageText(end->code) +
                              "\" while it reads the words, before it writes anything");
      reading.warnings.push_back("a number in the words cannot be read as a colour (\"" +
                                 messageText(end->code) + "\"); give colours from 0 to 255.");
    }
    return reading;
  }
  reading.settings = settings;
  const std::string text = toUpper(trimLeft(trimRight(tail)));
  if (settings.reset) {
    readReset(text, reading);
  } else if (settings.camouflage) {
    readCamouflageForm(text, settings, reading);
  } else {
    readColourForm(text, settings, reading);
  }
  return reading;
}

std::string wordsAsTyped(std::string_view words) {
  return words.size() <= kLongestQuotedWord ? platform::typedWord(words) : quotedWord(words);
}

std::string readingLine(std::string_view words, const RunReading& reading) {
  return "huevox2 reads " + wordsAsTyped(words) + " as " +
         (reading.lines.empty() ? std::string() : reading.lines.front());
}

}  // namespace huevox::mapper
