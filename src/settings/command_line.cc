// The command-line parameters. The first character picks the form; the
// camouflage colours are found by counting blanks, not by splitting words,
// so that tails which worked with the DOS program keep their meaning.
#include "settings/command_line.h"

#include <cstdint>
#include <string>
#include <vector>

#include "recolour/coverage.h"
#include "services/console.h"
#include "services/numbers.h"
#include "services/run_end.h"
#include "services/text.h"

namespace huevox {

namespace {

void readCamouflage(const std::string& text, RunSettings& settings) {
  settings.camouflage = true;

  // Each letter found overwrites the one before, so S outranks P and P
  // outranks A, wherever they stand (the leading "C" included, and inside
  // the colours' numbers): hence the letters that `coverageLetterFault`
  // keeps from a coverage.
  for (const CoverageRule& rule : kCoverages) {
    if (findText(text, std::string(1, rule.letter)) != 0) settings.coverage = rule.value;
  }

  settings.primaryColor = 3.0f;
  settings.secondaryColor = 0.0f;

  // The colours are the third word and everything after the third blank.
  const std::int16_t first = findText(text, " ");
  const std::int16_t second = findText(first + 1, text, " ");
  if (second == 0) return;
  const std::int16_t third = findText(second + 1, text, " ");
  if (third == 0) return;
  settings.primaryColor = toSingle(textToNumber(midPart(text, second + 1, third - second - 1)));
  settings.secondaryColor = toSingle(textToNumber(rightPart(text, textLength(text) - third)));
}

[[noreturn]] void showHelp() {
  for (const std::string& line : parameterHelp()) printLine(line);
  endRun(ExitStatus::Success);
}

void readColour(const std::string& text, RunSettings& settings) {
  settings.camouflage = false;
  // The number reading stops by itself at the coverage letter.
  settings.color = roundToInt16(textToNumber(text));

  std::string word;
  const std::int16_t blank = findText(text, " ");
  if (blank != 0) word = trimLeft(trimRight(rightPart(text, textLength(text) - blank)));

  // Only a word that is exactly a coverage letter chooses; anything else,
  // even "ALL" or no word at all, means the colour form's default (the suit).
  for (const CoverageRule& rule : kCoverages) {
    if (textEquals(word, std::string(1, rule.letter))) {
      settings.coverage = rule.value;
      return;
    }
  }
  for (const CoverageRule& rule : kCoverages) {
    if (rule.colourFormDefault) settings.coverage = rule.value;
  }
}

// "[A]ll, [P]artial, or [S]uit"
std::string coverageNames() {
  std::string names;
  for (std::size_t i = 0; i < kCoverages.size(); ++i) {
    if (i != 0) names += i + 1 == kCoverages.size() ? ", or " : ", ";
    names += '[' + std::string(kCoverages[i].name.substr(0, 1)) + ']';
    names += kCoverages[i].name.substr(1);
  }
  return names;
}

// A line of the summary: the form, then its meaning at column 22.
std::string helpLine(const std::string& form, const std::string& meaning) {
  constexpr std::size_t kMeaningColumn = 21;
  const std::size_t gap = form.size() < kMeaningColumn ? kMeaningColumn - form.size() : 1;
  return form + std::string(gap, ' ') + "= " + meaning;
}

}  // namespace

const std::vector<std::string>& parameterHelp() {
  static const std::vector<std::string> lines = [] {
    const std::string letters = coverageLetters("|", "|");
    const std::string more(23, ' ');
    return std::vector<std::string>{
        "",
        "Command line parameters",
        "",
        helpLine("R", "Reset to original colors"),
        helpLine("C [" + letters + "] [nnn nnn]", "Camouflage"),
        more + coverageNames() + " coverage",
        more + "nnn nnn primary and secondary colors",
        helpLine("nnn [" + letters + "]", "set " + coverageNames() + " to color nnn"),
        "",
    };
  }();
  return lines;
}

void parseCommandLine(std::string_view commandText, RunSettings& settings) {
  const std::string text = toUpper(trimLeft(trimRight(commandText)));
  const std::string first = leftPart(text, 1);
  if (textEquals(first, "R")) {
    settings.reset = true;
    settings.coverage = Coverage::All;
  } else if (textEquals(first, "C")) {
    readCamouflage(text, settings);
  } else if (textEquals(first, "?")) {
    showHelp();
  } else {
    readColour(text, settings);
  }
}

}  // namespace huevox
