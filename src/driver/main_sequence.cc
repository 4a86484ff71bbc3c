// The main sequence of a run.
#include "driver/main_sequence.h"

#include "archive/probe.h"
#include "recolour/pass.h"
#include "recolour/run_settings.h"
#include "services/console.h"
#include "settings/command_line.h"
#include "settings/questionnaire.h"

namespace huevox {

void runMainSequence() {
  RunSettings settings;
  clearScreen();
  SpriteAnchor anchor;
  anchor.archive = ArchiveKind::NoArchive;
  anchor = probeArchive();
  printLine("Proceeding with update modifications");
  const std::string tail = commandTail();
  if (tail.empty()) {
    runQuestionnaire(settings);
  } else {
    parseCommandLine(tail, settings);
  }
  printLine("");
  printLine("Thanks for using HUEVOX2 by Trelkin");
  printLine("");
  applyPixelMap(settings, anchor);
}

}  // namespace huevox
