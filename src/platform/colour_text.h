// Coloured text on the standard output (huevox2-map's pictures in the
// terminal), and the progress line on the standard error that counts
// through long work and is cleared at its end.
//
// Coloured text is UTF-8 with 24-bit colour sequences of these forms and
// no others:
//   ESC [ 38 ; 2 ; R ; G ; B m   the foreground colour
//   ESC [ 48 ; 2 ; R ; G ; B m   the background colour
//   ESC [ 0 m                    the terminal's own colours again
// and the progress line is cleared with
//   CR ESC [ K                   the line's start, then blanks from there
//                                to the line's end
// A terminal that takes 24-bit colour, and a redirected output, get the
// bytes as they are. A console that takes no such sequences shows each run
// in the nearest of its 16 colours instead (console_colours.h).
#pragma once

#include <string_view>

namespace huevox::platform {

// Writes `bytes` (coloured text, as above) to the standard output: as they
// are where it is redirected or the terminal takes them, in the console's
// own colours otherwise (and its colours as they were, after). What the C
// library's stream (stdout) holds goes out first.
void writeColourSequences(std::string_view bytes);

// Standard error, a terminal: `text` from the start of the line, at once.
void writeProgressLine(std::string_view text);
// Blanks the line that writeProgressLine wrote; the cursor at its start.
void clearProgressLine();

}  // namespace huevox::platform
