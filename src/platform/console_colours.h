// The 16 colours of a console that shows no 24-bit colour, and coloured
// text (the sequences of colour_text.h) as runs of the console's character
// attributes.
//
// An attribute holds a foreground colour in its bits 0-3 and a background
// colour in bits 4-7, each the index of one of the console's 16 colours:
// bit 0 blue, 1 green, 2 red, 3 intensity (the Windows console's
// FOREGROUND_* and BACKGROUND_* bits). The bits above 7 are left as the
// console has them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace huevox::platform {

// Red, green and blue, 0 to 255 each: a colour of a sequence, or of the
// console's table.
using ConsoleRgb = std::array<unsigned char, 3>;

// A console's colours in the order of their index.
using ConsoleColours = std::array<ConsoleRgb, 16>;

// The colours of the classic console, for one that does not tell its own.
inline constexpr ConsoleColours kClassicConsoleColours = {{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

// The colours a console tells (its colour table), or the classic ones where
// they are all one colour and so tell nothing (Wine's console gives 16
// blacks).
ConsoleColours toldOrClassicColours(const ConsoleColours& told);

// The index of the console colour nearest to `colour` (the least sum of the
// squared differences of red, green and blue); of two as near, the lower.
int nearestConsoleColour(const ConsoleRgb& colour, const ConsoleColours& colours);

struct AttributeRun {
  std::uint16_t attributes = 0;
  std::string text;  // UTF-8
  bool operator==(const AttributeRun&) const = default;
};

// Coloured text (`bytes`, UTF-8 with the sequences of colour_text.h) as the
// console shows it: the text after each sequence in the nearest console
// colours that the sequences set so far, `defaults`' own at the start,
// where a colour is not set and after ESC [ 0 m. Neighbours with the same
// attributes are one run; no run is empty. A sequence of another form is
// left out.
std::vector<AttributeRun> attributeRuns(std::string_view bytes, std::uint16_t defaults,
                                        const ConsoleColours& colours);

}  // namespace huevox::platform
