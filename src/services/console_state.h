// The console's state: one record for the run, built afresh by each start of
// the console and owned by the console's files.
// Everything else sees it read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace huevox {

enum class CursorShape { Hidden, Underline, Block };

// Line ends of a redirected input that the next read skips: after a key that
// a key wait took, any one line end (CR, LF or CR LF); after a CR, an LF.
enum class LineEndSkip { Nothing, LineEnd, LineFeed };

struct ConsoleState {
  bool inputRedirected = false;
  bool outputRedirected = false;
  bool screenPresent = false;   // a screen to draw on
  bool drawOnTerminal = false;  // the screen's changes go to the terminal (until it is given back)
  // Keys from a terminal that cannot move its cursor: there is no screen;
  // text goes to it as to a redirected output, and typing is echoed plainly.
  bool teletype = false;
  bool terminalHeld = false;  // a terminal opened at start and not yet given back

  // The screen model.
  std::uint8_t screenWidth = 80;
  std::uint8_t screenHeight = 25;
  std::uint8_t windowTop = 1;
  std::uint8_t windowBottom = 24;
  std::uint8_t cursorRow = 1;
  std::uint8_t cursorColumn = 1;  // may stand at screenWidth + 1
  CursorShape cursorShape = CursorShape::Hidden;
  std::vector<std::string> screen;  // screenHeight rows of screenWidth cells

  // The redirected (or teletype) output and the redirected input.
  std::uint8_t outputColumn = 1;
  std::string outputLine;  // what the output's current line holds (at most 255 bytes)
  LineEndSkip skip = LineEndSkip::Nothing;
  bool breakPending = false;  // a break met while a line end was taken, for the next read
  // While a run of prints is held (see printInlineRepeated), the bytes for a
  // redirected output gather here and go out in one write at its end.
  bool holdOutput = false;
  std::string heldOutput;

  std::string arguments;  // the program's arguments joined by one blank
};

// A read-only view of the console of the run.
const ConsoleState& consoleState();

}  // namespace huevox
