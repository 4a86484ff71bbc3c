// Pictures drawn in the terminal in colour (huevox2-map's palette and
// sprites). The pictures are given as runs of text in colours; they reach
// the screen as 24-bit colour sequences, which the platform shows as the
// terminal or the console can (platform/terminal.h, which also has the
// progress line of long work on standard error).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_codes.h"

namespace huevox {

// Red, green and blue, 0 to 255 each: the platform's colour, one type for
// the pictures and the console's table.
using platform::Rgb;

// Text (UTF-8) in one pair of colours; the terminal's own colour stands
// where one is left out.
struct ColourRun {
  std::string text;
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
};

// Lines of runs, each ended in the terminal's own colours, then `plainText`
// in them as it is (a legend with its own line end).
struct ColourText {
  std::vector<std::vector<ColourRun>> lines;
  std::string plainText;
};

// Writes `text` to the standard output, after what stdout holds.
void showColourText(const ColourText& text);

// The bytes that a terminal with 24-bit colour, or a redirected output, is
// given for `text`. A run that has both colours sets both; any other run
// first goes back to the terminal's own colours, then sets the one it has.
std::string colourTextBytes(const ColourText& text);

}  // namespace huevox
