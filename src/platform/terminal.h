// The terminal and its keys: which standard streams are the console, the
// terminal the screen is drawn on (its size, the drawing, giving it back),
// the keys of the terminal and the bytes of a redirected input, the signals
// from outside that arrive as a break or give the terminal back, a pause,
// and coloured text with the progress line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace huevox::platform {

// --- The terminal ------------------------------------------------------------
// Our stand-in for the PC's video services: which standard streams are the
// console, the standard output when it is not, and the terminal the screen is
// drawn on (its size, the drawing operations, and giving it back).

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

// --- The terminal's kind and its changes, and giving it back ---------------

// Whether the terminal can move its cursor, and so show a screen. One that
// cannot (a teletype) is given plain text and line ends only, and its keys
// are read all the same.
bool terminalAddressesCursor();

// Whether the terminal changed under the program since this was last asked:
// resized, or given back to the program after a stop. What is shown must then
// be drawn again, at the size the terminal has now.
bool takeTerminalChange();

// Gives the terminal back as it was found: its modes, and where a screen was
// set up, the cursor, its wrapping and scrolling. Safe to call from a signal handler, and more than
// once; only what was changed is restored. Keys typed on the terminal that
// were not read are discarded when keys come from it (a redirected standard
// input is left alone).
void restoreTerminal();

// --- Keys and a redirected input ---------------------------------------------
// Our stand-in for the PC's keyboard services and the reading of a
// redirected standard input: the next key or byte, waiting without using the
// processor, and breaks (the Ctrl-Break of the PC) arriving meanwhile.

struct KeyEvent {
  enum Kind {
    Key,              // `text` holds the key (empty: a key that is dropped)
    Break,            // a break arrived from outside while waiting
    TerminalChanged,  // resized or continued: see takeTerminalChange
    EndOfInput        // nothing more will come
  } kind;
  std::string text;
  // Shift was held with the key, where the key's PC code cannot tell it
  // (an arrow with Shift is the arrow).
  bool shifted = false;
};

// The next key from the terminal: one character, or the byte 0 and a PC scan
// code for an extended key. A sequence that has begun is waited for briefly,
// so a lone Escape is Escape. Keys typed before openTerminal come first, in
// order, an Enter among them as Enter (where the terminal had already made
// it a line feed).
KeyEvent readTerminalKey();

// Whether the terminal has something for readTerminalKey (a key, a break,
// a change of the terminal) within `milliseconds`, waiting without using
// the processor meanwhile; false when the time ran out first.
bool terminalInputWithin(int milliseconds);

// The next byte of the redirected standard input, as a one-character key.
// Nothing beyond it is taken, from a file or a pipe alike, so the input
// stands just after the last byte given however the process ends.
KeyEvent readStandardInput();

// The next byte of the redirected standard input where it can be had
// without waiting, left in the input for readStandardInput: in a regular
// (disk) file while one is left; in a pipe when it is there already;
// nothing from any other input.
std::optional<char> peekStandardInput();

// Ends a read of the redirected standard input that is under way (Windows
// reads a pipe on a thread of its own), so that no byte is taken after the
// run has ended. Safe to call from a signal handler, and more than once.
void leaveStandardInput();

// Drops what was typed at the terminal and not read yet.
void discardTypedKeys();

// Waits for one key press at the terminal (true); a break is no key press.
// False when the terminal changed meanwhile (see takeTerminalChange).
bool waitForKeyPress();

// --- Signals from outside ----------------------------------------------------
// Signals from outside: the interrupt plays the PC's Ctrl-Break, arriving
// as a break in the key input; the ends of the process from outside and
// crashes give the terminal (and a redirected input's unused rest) back
// before the process ends as they say.

void installSignalHandlers();

// The stop that a job-control shell's Ctrl-Z asks for, as a stop from
// outside: the terminal given back until the process is continued, then
// news of a change of the terminal. Nothing on a system without one.
void stopProcess();

// --- A pause -----------------------------------------------------------------
// A pause of the whole program.

void pauseMilliseconds(int milliseconds);

// --- Coloured text and the progress line -------------------------------------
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
// A terminal gets the bytes as they are; a console that takes no such
// sequences shows each run in the nearest of its 16 colours instead
// (console_codes.h). A redirected output (a pipe, a file) gets the text
// alone, and so does a terminal where NO_COLOR is set to anything but
// nothing, or, on POSIX, whose TERM is dumb.

// Writes `bytes` (coloured text, as above) to the standard output: as they
// are where the terminal takes them, in the console's own colours (and its
// colours as they were, after) where it does not, without the sequences
// where no colour is shown. What the C library's stream (stdout) holds goes
// out first.
void writeColourSequences(std::string_view bytes);

// Standard error, a terminal: `text` from the start of the line, at once.
void writeProgressLine(std::string_view text);
// Blanks the line that writeProgressLine wrote; the cursor at its start.
void clearProgressLine();

}  // namespace huevox::platform
