// The end of what a program writes to its standard output through the C
// library's stream (stdout).
#pragma once

#include <string_view>

#include "platform/file_error.h"
#include "platform/terminal.h"

namespace huevox::platform {

// Hands what the stream still holds to the system; the failure of that
// write (a full disk, a reader that went away), if there is one.
FileStatus flushStandardOutput();

// Writes `text` (UTF-8) to the standard output or error: through the C
// library's stream, or where the stream is a console (on a system that
// tells its characters apart from bytes), as characters in the console.
void writeStandardText(StandardStream stream, std::string_view text);

}  // namespace huevox::platform
