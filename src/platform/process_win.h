// Shared by the Windows calls of this layer that start programs.
#pragma once

#include <string>

namespace huevox::platform::windows {

// One argument as CommandLineToArgvW and the C library read it back:
// quoted when it holds a blank or a quote, backslashes before a quote (and
// before the closing quote) doubled.
std::wstring quotedArgument(const std::wstring& argument);

}  // namespace huevox::platform::windows
