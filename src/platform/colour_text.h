// Coloured text on the standard output (huevox2-map's pictures in the
// terminal), and the progress line on the standard error that counts
// through long work and is cleared at its end.
//
// Colours are given as 24-bit RGB. A terminal that takes 24-bit colour is
// sent these sequences, and a redirected output gets the same bytes:
//   ESC [ 38 ; 2 ; R ; G ; B m   the foreground colour
//   ESC [ 48 ; 2 ; R ; G ; B m   the background colour
//   ESC [ 0 m                    the terminal's own colours again
//   CR ESC [ K                   (progress line) the line's start, then
//                                blanks from there to the line's end
// A console that takes no such sequences shows each run in the nearest of
// its 16 colours instead (console_colours.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace huevox::platform {

using Rgb = std::array<unsigned char, 3>;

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

// The bytes that show `text` on a terminal with 24-bit colour. A run that
// has both colours sets both; any other run first goes back to the
// terminal's own colours, then sets the one it has.
std::string colourSequences(const ColourText& text);

// Writes `text` to the standard output: the bytes of colourSequences where
// it is redirected or the terminal takes them, the console's own colours
// otherwise (and its colours as they were, after). What the C library's
// stream (stdout) holds goes out first.
void writeColourText(const ColourText& text);

// Standard error, a terminal: `text` from the start of the line, at once.
void writeProgressLine(std::string_view text);
// Blanks the line that writeProgressLine wrote; the cursor at its start.
void clearProgressLine();

}  // namespace huevox::platform
