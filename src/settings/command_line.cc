// The command-line parameters. The first character picks the form; the
// camouflage colours are found by counting blanks, not by splitting words,
// so that tails which worked with the DOS program keep their meaning.
#include "settings/command_line.h"

#include <cstdint>
#include <string>

#include "services/console.h"
#include "services/numbers.h"
#include "services/run_end.h"
#include "services/text.h"

namespace huevox {

namespace {

void readCamouflage(const std::string& text, RunSettings& settings) {
  settings.camouflage = true;

  // Each letter found overwrites the one before, so S outranks P and P
  // outranks A, wherever they stand (the leading "C" included).
  if (findText(text, "A") != 0) settings.coverage = Coverage::All;
  if (findText(text, "P") != 0) settings.coverage = Coverage::Partial;
  if (findText(text, "S") != 0) settings.coverage = Coverage::Suit;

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
  for (const char* line : kParameterHelp) printLine(line);
  endRun(ExitStatus::Success);
}

void readColour(const std::string& text, RunSettings& settings) {
  settings.camouflage = false;
  // The number reading stops by itself at the coverage letter.
  settings.color = roundToInt16(textToNumber(text));

  std::string word;
  const std::int16_t blank = findText(text, " ");
  if (blank != 0) word = trimLeft(trimRight(rightPart(text, textLength(text) - blank)));

  // Only the exact words "A" and "P" choose; anything else, even "ALL" or
  // no word at all, means the suit.
  if (textEquals(word, "A")) {
    settings.coverage = Coverage::All;
  } else if (textEquals(word, "P")) {
    settings.coverage = Coverage::Partial;
  } else {
    settings.coverage = Coverage::Suit;
  }
}

}  // namespace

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
