// The user's choices for the recolouring pass, filled by the command line or
// the questionnaire and read by the pass.
#pragma once

#include <cstdint>

namespace huevox {

enum class Coverage : std::int16_t { All = 0, Partial = 1, Suit = 2 };

struct RunSettings {
  bool reset = false;
  Coverage coverage = Coverage::All;
  std::int16_t color = 4;
  bool camouflage = false;
  float primaryColor = 0.0f;
  float secondaryColor = 0.0f;
};

}  // namespace huevox
