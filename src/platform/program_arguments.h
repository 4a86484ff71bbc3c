// The words a program was started with.
#pragma once

#include <string>
#include <vector>

namespace huevox::platform {

// The arguments after the program's own name, in UTF-8: `argv` as it is
// where the system hands the bytes over, the command line read in UTF-16
// where it has its own characters (Windows), whatever the code page.
std::vector<std::string> programArguments(int argc, const char* const* argv);

}  // namespace huevox::platform
