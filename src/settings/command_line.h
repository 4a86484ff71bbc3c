// The command-line parameters: reset, camouflage, help and colour forms.
#pragma once

#include <array>
#include <string_view>

#include "recolour/run_settings.h"

namespace huevox {

// Fills `settings` from the non-empty command text; the help form prints the
// parameter summary and ends the run.
void parseCommandLine(std::string_view commandText, RunSettings& settings);

// The nine lines of the parameter summary.
inline constexpr std::array<const char*, 9> kParameterHelp = {
    "",
    "Command line parameters",
    "",
    "R                    = Reset to original colors",
    "C [A|P|S] [nnn nnn]  = Camouflage",
    "                       [A]ll, [P]artial, or [S]uit coverage",
    "                       nnn nnn primary and secondary colors",
    "nnn [A|P|S]          = set [A]ll, [P]artial, or [S]uit to color nnn",
    "",
};

}  // namespace huevox
