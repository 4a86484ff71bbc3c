// Coloured text as the sequences of platform/terminal.h, the same on
// every system.
#include "services/colour_text.h"

#include "platform/terminal.h"

namespace huevox {
namespace {

void appendColour(std::string& bytes, const Rgb& colour, bool background) {
  bytes += background ? "\x1b[48;2;" : "\x1b[38;2;";
  bytes += std::to_string(colour[0]);
  bytes += ';';
  bytes += std::to_string(colour[1]);
  bytes += ';';
  bytes += std::to_string(colour[2]);
  bytes += 'm';
}

constexpr std::string_view kOwnColours = "\x1b[0m";

}  // namespace

std::string colourTextBytes(const ColourText& text) {
  std::string bytes;
  for (const std::vector<ColourRun>& line : text.lines) {
    for (const ColourRun& run : line) {
      // Both colours set replace whatever stood before; otherwise the one
      // left out must be the terminal's own again.
      if (!run.foreground || !run.background) bytes += kOwnColours;
      if (run.foreground) appendColour(bytes, *run.foreground, false);
      if (run.background) appendColour(bytes, *run.background, true);
      bytes += run.text;
    }
    bytes += kOwnColours;
    bytes += '\n';
  }
  bytes += text.plainText;
  return bytes;
}

void showColourText(const ColourText& text) {
  platform::writeColourSequences(colourTextBytes(text));
}

}  // namespace huevox
