// The nearest console colours, the same on every system (so they are tested
// everywhere).
#include "platform/console_colours.h"

namespace huevox::platform {
namespace {

constexpr std::uint16_t kForegroundBits = 0x000F;
constexpr std::uint16_t kBackgroundBits = 0x00F0;

int squaredDistance(const Rgb& a, const Rgb& b) {
  int sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const int difference = static_cast<int>(a[i]) - static_cast<int>(b[i]);
    sum += difference * difference;
  }
  return sum;
}

void append(std::vector<AttributeRun>& runs, std::uint16_t attributes, const std::string& text) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().text += text;
  } else {
    runs.push_back(AttributeRun{attributes, text});
  }
}

}  // namespace

ConsoleColours toldOrClassicColours(const ConsoleColours& told) {
  for (const Rgb& colour : told) {
    if (colour != told[0]) return told;
  }
  return kClassicConsoleColours;
}

int nearestConsoleColour(const Rgb& colour, const ConsoleColours& colours) {
  int nearest = 0;
  int least = squaredDistance(colour, colours[0]);
  for (std::size_t i = 1; i < colours.size(); ++i) {
    if (const int distance = squaredDistance(colour, colours[i]); distance < least) {
      nearest = static_cast<int>(i);
      least = distance;
    }
  }
  return nearest;
}

std::vector<AttributeRun> attributeRuns(const ColourText& text, std::uint16_t defaults,
                                        const ConsoleColours& colours) {
  std::vector<AttributeRun> runs;
  for (const std::vector<ColourRun>& line : text.lines) {
    for (const ColourRun& run : line) {
      std::uint16_t attributes = defaults;
      if (run.foreground) {
        attributes = static_cast<std::uint16_t>((attributes & ~kForegroundBits) |
                                                nearestConsoleColour(*run.foreground, colours));
      }
      if (run.background) {
        attributes = static_cast<std::uint16_t>(
            (attributes & ~kBackgroundBits) | nearestConsoleColour(*run.background, colours) << 4);
      }
      append(runs, attributes, run.text);
    }
    append(runs, defaults, "\n");
  }
  append(runs, defaults, text.plainText);
  return runs;
}

}  // namespace huevox::platform
