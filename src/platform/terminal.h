// Our stand-in for the PC's video services: which standard streams are the
// console, the standard output when it is not, and the terminal the screen is
// drawn on (its size, the drawing operations, and giving it back).
#pragma once

#include <string_view>

namespace huevox::platform {

enum class StandardStream { Input, Output, Error };

// Whether a standard stream is the console; one that is not counts as
// redirected.
bool isTerminal(StandardStream stream);

// Writes all of `bytes` to the standard output as they are; false on a
// failure.
bool writeStandardOutput(std::string_view bytes);

// Opens the terminal (whether or not the standard streams are redirected),
// saves its modes and switches it to raw key input. False when the process
// has none; drawing then goes nowhere.
bool openTerminal();

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// Rows and columns of the terminal; 25 by 80 where they cannot be read.
TerminalSize terminalSize();

// Whether the terminal can move its cursor, and so show a screen. One that
// cannot (a teletype) is given plain text and line ends only, and its keys
// are read all the same.
bool terminalAddressesCursor();

// Whether the terminal changed under the program since this was last asked:
// resized, or given back to the program after a stop. What is shown must then
// be drawn again, at the size the terminal has now.
bool takeTerminalChange();

// --- Drawing ----------------------------------------------------------------
// Rows and columns are 1-based. What is drawn is queued in order and sent by
// flushTerminal, so the terminal's cursor follows the program's calls.

enum class CursorLook { Hidden, Underline, Block };

// Screen set-up: cursor hidden, no wrapping of the terminal's own (the
// program wraps), and rows 1 to `windowBottom` as the only ones that scroll.
// Again after a change of the terminal, before it is drawn again.
void beginScreen(int windowBottom);
void moveCursor(int row, int column);
// Bytes of the display's code page at the cursor, which advances past them;
// the terminal shows what it cannot draw as a placeholder.
void drawText(std::string_view bytes);
// Column 1 of the next row; on the bottom row of the scrolling rows, they
// scroll up by one.
void newLine();
// Blanks the whole screen; the cursor stays.
void eraseScreen();
// Column 1 of the same row (also on a teletype).
void carriageReturn();
void setCursorLook(CursorLook look);
void ringBell();
void flushTerminal();

// --- A picture screen --------------------------------------------------------
// huevox2-map pick draws a whole screen of colours with xterm's sequences.

// The terminal's alternate screen, cursor hidden, no wrapping of its own;
// queued, like what drawSequences queues, until flushTerminal. Again after
// a change of the terminal. False where the terminal shows no sequences (a
// Windows console without virtual-terminal processing); restoreTerminal
// gives the first screen back.
bool beginPictureScreen();
// UTF-8 text and sequences, queued as they stand.
void drawSequences(std::string_view bytes);
// Whether the terminal says that it shows 24-bit colour.
bool terminalShowsFullColour();

// Gives the terminal back as it was found: its modes, and where a screen was
// set up, the cursor, its wrapping and scrolling. Safe to call from a signal handler, and more than
// once; only what was changed is restored. Keys typed on the terminal that
// were not read are discarded when keys come from it (a redirected standard
// input is left alone).
void restoreTerminal();

}  // namespace huevox::platform
