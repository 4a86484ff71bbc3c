// The command-line parameters: reset, camouflage, help and colour forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recolour/run_settings.h"

namespace huevox {

// Fills `settings` from the non-empty command text; the help form prints the
// parameter summary and ends the run.
void parseCommandLine(std::string_view commandText, RunSettings& settings);

// The nine lines of the parameter summary.
const std::vector<std::string>& parameterHelp();

}  // namespace huevox
