// The questions on the console that fill the run settings when the command
// tail is empty.
#pragma once

#include "recolour/run_settings.h"

namespace huevox {

void runQuestionnaire(RunSettings& settings);

// The coverage menu, the questionnaire's last step.
void askCoverage(RunSettings& settings);

}  // namespace huevox
