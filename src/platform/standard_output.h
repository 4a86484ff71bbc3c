// The end of what a program writes to its standard output through the C
// library's stream (stdout).
#pragma once

#include "platform/file_error.h"

namespace huevox::platform {

// Hands what the stream still holds to the system; the failure of that
// write (a full disk, a reader that went away), if there is one.
FileStatus flushStandardOutput();

}  // namespace huevox::platform
