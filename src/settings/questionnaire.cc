// The questionnaire: yes/no questions by one key, number questions by a
// typed line, and the coverage menu.
#include "settings/questionnaire.h"

#include <string>
#include <string_view>

#include "recolour/coverage.h"
#include "services/console.h"
#include "services/line_entry.h"
#include "services/numbers.h"
#include "services/text.h"

namespace huevox {
namespace {

std::string waitForKey() {
  std::string key;
  while (key.empty()) key = pollKey();
  return key;
}

bool askYesNo(std::string_view question) {
  printLine(question);
  return textEquals(toUpper(waitForKey()), "Y");
}

// Each number question asks again until its rounded-down answer lies
// from 0 to 255.
float askSingle(std::string_view question) {
  for (;;) {
    printInline(question);
    float value = toSingle(floorToWhole(textToNumber(enterLine(""))));
    if (value > -1 && value < 256) return value;
  }
}

std::int16_t askInt16(std::string_view question) {
  for (;;) {
    printInline(question);
    std::int16_t value = roundToInt16(floorToWhole(textToNumber(enterLine(""))));
    if (value > -1 && value < 256) return value;
  }
}

}  // namespace

void runQuestionnaire(RunSettings& settings) {
  printLine("");
  printLine("");
  if (askYesNo("Do you want to reset colors? (Y/N) ")) {
    settings.reset = true;
    settings.coverage = Coverage::All;
    return;
  }
  if (askYesNo("Do you want camouflage settings? (Y/N) ")) {
    settings.camouflage = true;
    if (askYesNo("Change camouflage colors? (Y/N) ")) {
      settings.primaryColor = askSingle("What primary color do you want? (0-255) ");
      settings.secondaryColor = askSingle("What secondary color do you want? (0-255) ");
    } else {
      settings.primaryColor = 3.0f;
      settings.secondaryColor = 0.0f;
    }
  }
  if (!settings.camouflage) settings.color = askInt16("What color do you want? (0-255) ");
  askCoverage(settings);
}

void askCoverage(RunSettings& settings) {
  for (;;) {
    for (const CoverageRule& rule : kCoverages) {
      const std::string_view lead = &rule == &kCoverages.front() ? "Press " : "      ";
      printLine(std::string(lead) + rule.letter + " for " + std::string(rule.menuWords) +
                " coverage");
    }
    const std::string key = toUpper(waitForKey());
    printLine("");
    for (const CoverageRule& rule : kCoverages) {
      if (textEquals(key, std::string(1, rule.letter))) {
        settings.coverage = rule.value;
        return;
      }
    }
  }
}

}  // namespace huevox
