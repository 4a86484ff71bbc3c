// A program's words and its text outside huevox2's screen: the arguments it
// was started with, and what it writes to its standard output and error.
// All of it is UTF-8, and shows as its characters on a console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/game_places.h"

namespace huevox {

// This system's words for places and packages, and its shell's quote.
using platform::SystemWords;
const SystemWords& systemWords();

// The arguments after the program's name.
std::vector<std::string> programArguments(int argc, const char* const* argv);

void writeOut(std::string_view text);
void writeError(std::string_view text);

}  // namespace huevox
