// Run settings as the command line or the questionnaire leaves them, for
// tests that state cases of them.
#pragma once

#include <cstdint>

#include "recolour/run_settings.h"

namespace huevox::testing {

inline RunSettings camouflageSettings(Coverage coverage, float primary, float secondary) {
  RunSettings s;
  s.camouflage = true;
  s.coverage = coverage;
  s.primaryColor = primary;
  s.secondaryColor = secondary;
  return s;
}

inline RunSettings colourSettings(std::int16_t color, Coverage coverage) {
  RunSettings s;
  s.color = color;
  s.coverage = coverage;
  return s;
}

}  // namespace huevox::testing
