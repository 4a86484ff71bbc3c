// The console: text output to the screen or to a redirected standard output,
// the screen clear, key polling and the command tail. The screen is the
// controlling terminal, modelled here cell by cell so that wrap, scroll and
// the fit rule behave the same on every terminal (and can be tested).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace huevox {

enum class CursorShape { Hidden, Underline, Block };

struct ConsoleState {
  bool inputRedirected = false;
  bool outputRedirected = false;
  bool screenPresent = false;  // a controlling terminal to draw on
  std::uint8_t screenWidth = 80;
  std::uint8_t screenHeight = 25;
  std::uint8_t windowTop = 1;
  std::uint8_t windowBottom = 24;
  std::uint8_t cursorRow = 1;
  std::uint8_t cursorColumn = 1;  // may stand at screenWidth + 1
  std::uint8_t outputColumn = 1;  // redirected output only
  CursorShape cursorShape = CursorShape::Hidden;
  std::vector<std::string> screen;  // screenHeight rows of screenWidth cells
  int outputFd = 1;                 // redirected standard output
  std::string arguments;            // the program's arguments joined by one blank
};

// The one console of the run.
ConsoleState& consoleState();

// Start-up: notes redirection, opens the terminal, reads its size.
void startConsole(int argc, const char* const* argv);

// A console with no terminal for tests: output (when redirected) goes to
// `outputFd`; with `withScreen` a screen of the given size is modelled but
// nothing is sent to any terminal.
struct ConsoleSetup {
  bool inputRedirected = true;
  bool outputRedirected = true;
  bool withScreen = false;
  int outputFd = -1;
  int rows = 25;
  int columns = 80;
  std::string arguments;
};
void startConsoleForTest(const ConsoleSetup& setup);

void printLine(std::string_view text);
void printInline(std::string_view text);
void clearScreen();

// The next key press: one character, or the byte 0 and a PC scan code for an
// extended key. Waits (without using the processor) until a key arrives; the
// empty text means a break key that a poll drops. The end of a redirected
// input ends the run without patching.
std::string pollKey();

// The command tail: leading blanks dropped, "a" to "z" raised.
std::string commandTail();
// The same rule over any arguments joined by one blank.
std::string commandTailOf(std::string_view arguments);

// --- Lower-level pieces for the line entry and the ends of a run ---------

// Writes `text` to the redirected output, or to the screen, without the fit
// check (the prompt "? ", the fatal report).
void writeOutput(std::string_view text);
void writeOutputLineEnd();

// Draws on the screen at the cursor with wrap and scroll; nothing when no
// screen is present. `scrolled` counts the rows scrolled away, if given.
void screenWrite(std::string_view text, int* scrolled = nullptr);
void screenLineEnd(int* scrolled = nullptr);
void screenMoveTo(int row, int column);
void setCursorShape(CursorShape shape);
void beep();
// Sends what the screen model has queued to the terminal.
void flushScreen();

// One key for the line entry. `kind` tells a break or the end of input.
struct EntryKey {
  enum Kind { Key, Break, EndOfInput } kind;
  std::string text;
};
EntryKey readEntryKey();
// The entry ended with a carriage return: a line feed right after it is
// skipped by the next read of a redirected input.
void noteEntryEndedByCarriageReturn();

// The closing step of a failed run: "Hit any key to return to system".
void runClosingStep();

// Gives the terminal back: modes, cursor, scrolling region.
void stopConsole();

}  // namespace huevox
