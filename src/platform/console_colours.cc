// The nearest console colours, the same on every system (so they are tested
// everywhere).
#include "platform/console_colours.h"

namespace huevox::platform {
namespace {

constexpr std::uint16_t kForegroundBits = 0x000F;
constexpr std::uint16_t kBackgroundBits = 0x00F0;

int squaredDistance(const ConsoleRgb& a, const ConsoleRgb& b) {
  int sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const int difference = static_cast<int>(a[i]) - static_cast<int>(b[i]);
    sum += difference * difference;
  }
  return sum;
}

void append(std::vector<AttributeRun>& runs, std::uint16_t attributes, std::string_view text) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().text += text;
  } else {
    runs.push_back(AttributeRun{attributes, std::string(text)});
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The attributes after the sequence whose parameters are `parameters` (the
// text between ESC [ and m); `attributes` where it is of no known form.
std::uint16_t afterSequence(std::string_view parameters, std::uint16_t attributes,
                            std::uint16_t defaults, const ConsoleColours& colours) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (numbers.back() <= 255) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  if (numbers.size() == 1 && numbers[0] == 0) return defaults;
  if (numbers.size() != 5 || (numbers[0] != 38 && numbers[0] != 48) || numbers[1] != 2) {
    return attributes;
  }
  for (std::size_t i = 2; i < 5; ++i) {
    if (numbers[i] > 255) return attributes;
  }
  const int nearest = nearestConsoleColour(
      {static_cast<unsigned char>(numbers[2]), static_cast<unsigned char>(numbers[3]),
       static_cast<unsigned char>(numbers[4])},
      colours);
  if (numbers[0] == 38) {
    return static_cast<std::uint16_t>((attributes & ~kForegroundBits) | nearest);
  }
  return static_cast<std::uint16_t>((attributes & ~kBackgroundBits) | nearest << 4);
}

}  // namespace

ConsoleColours toldOrClassicColours(const ConsoleColours& told) {
  for (const ConsoleRgb& colour : told) {
    if (colour != told[0]) return told;
  }
  return kClassicConsoleColours;
}

int nearestConsoleColour(const ConsoleRgb& colour, const ConsoleColours& colours) {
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

std::vector<AttributeRun> attributeRuns(std::string_view bytes, std::uint16_t defaults,
                                        const ConsoleColours& colours) {
  std::vector<AttributeRun> runs;
  std::uint16_t attributes = defaults;
  std::size_t textStart = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      ++at;
      continue;
    }
    std::size_t end = at + 2;
    while (end < bytes.size() && (isDigit(bytes[end]) || bytes[end] == ';')) ++end;
    if (end >= bytes.size() || bytes[end] != 'm') {
      ++at;  // no sequence of ours: the escape is text
      continue;
    }
    append(runs, attributes, bytes.substr(textStart, at - textStart));
    attributes = afterSequence(bytes.substr(at + 2, end - at - 2), attributes, defaults, colours);
    at = end + 1;
    textStart = at;
  }
  append(runs, attributes, bytes.substr(textStart));
  return runs;
}

}  // namespace huevox::platform
