// Pictures drawn in the terminal in colour (huevox2-map's palette and
// sprites), and the progress line of long work on standard error. How the
// colours reach the screen is the platform's matter (platform/colour_text.h):
// 24-bit colour where the terminal takes it, the console's own colours
// where not.
#pragma once

#include <string>
#include <string_view>

#include "platform/colour_text.h"

namespace huevox {

using platform::ColourRun;
using platform::ColourText;

// Writes `text` to the standard output, after what stdout holds.
void showColourText(const ColourText& text);

// The bytes that a terminal with 24-bit colour, or a redirected output, is
// given for `text`.
std::string colourTextBytes(const ColourText& text);

// Standard error, which must be the console (standardErrorIsConsole): the
// line `text`, drawn over the one before; then cleared at the end.
void showProgressLine(std::string_view text);
void clearProgressLine();

}  // namespace huevox
