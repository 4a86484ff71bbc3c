// The console: text output to the screen or to a redirected standard output,
// the screen clear, key polling and the command tail. The screen is the
// terminal, modelled cell by cell (services/screen.h) so that wrap, scroll
// and the fit rule behave the same on every terminal (and can be tested).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services/console_device.h"
#include "services/console_state.h"

namespace huevox {

// Start-up on the machine's own device: takes over the break key and the
// signals from outside, notes redirection, opens the terminal and reads its
// size. `arguments` are the program's, after its name.
void startConsole(const std::vector<std::string>& arguments);

// The same on another device, `arguments` standing for the program's
// arguments joined by one blank.
void startConsole(ConsoleDevice& device, std::string arguments);

void printLine(std::string_view text);
void printInline(std::string_view text);
// As `count` calls of printInline(text), with the same fit rule each time,
// but the bytes reach the screen or the redirected output at once (the
// pass's progress dots).
void printInlineRepeated(std::string_view text, std::size_t count);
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
// The beep: the bell character written to the standard output, wherever it
// goes; on the terminal, its bell.
void beep();

// Whether text goes out as plain bytes and line ends (a redirected output,
// or a teletype) rather than onto the screen.
bool plainOutput();

// Echo on a teletype (see ConsoleState::teletype): bytes, a return to the
// line's start, a line end. Sent at once.
void teletypeWrite(std::string_view bytes);
void teletypeReturn();
void teletypeLineEnd();

// The closing step of a failed run: "Hit any key to return to system".
void runClosingStep();

// Gives the terminal back (modes, cursor, scrolling region) and a
// redirected standard input file the bytes the run has not used.
void stopConsole();

}  // namespace huevox
