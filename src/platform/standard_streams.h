// The standard streams and the program's start: the words the program was
// started with, its text on the standard output and error, and the end of
// that output. (The start-up code that makes the streams as every program
// of ours expects them is program_start_posix.cc / program_start_win.cc,
// compiled into each program.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"

namespace huevox::platform {

// --- The standard output and error -------------------------------------------
// The end of what a program writes to its standard output through the C
// library's stream (stdout).

// Hands what the stream still holds to the system; the failure of that
// write (a full disk, a reader that went away), if there is one.
FileStatus flushStandardOutput();

// Writes `text` (UTF-8) to the standard output or error: through the C
// library's stream, or where the stream is a console (on a system that
// tells its characters apart from bytes), as characters in the console.
void writeStandardText(StandardStream stream, std::string_view text);

// --- The program's words -----------------------------------------------------
// The words a program was started with.

// The arguments after the program's own name, in UTF-8: `argv` as it is
// where the system hands the bytes over, the command line read in UTF-16
// where it has its own characters (Windows), whatever the code page.
std::vector<std::string> programArguments(int argc, const char* const* argv);

// --- The program's window ----------------------------------------------------
// Where the program's last lines are shown.

// Whether the program's console is a window of its own, which closes with
// it: on Windows one that Explorer opened for it (a double-click), where it
// is the console's only process; never on POSIX, where the terminal that
// started it stays. Such a window waits for a key at the program's end
// (program_start_win.cc).
bool consoleWindowIsOwn();

}  // namespace huevox::platform
