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

// Words for the user to type as one word of this system's shell, in its
// quotes: 'C A 176 200' (a ' inside as '\''), or on Windows "C A 176 200",
// as cmd and the C runtime read them back (a " inside as \", with the
// backslashes before it doubled).
std::string typedWord(std::string_view words);

// A whole command for the user to type, set off from the text around it in
// the same quotes: 'huevox2 R', or on Windows "huevox2 R".
std::string typedCommand(std::string_view command);

// The arguments after the program's name.
std::vector<std::string> programArguments(int argc, const char* const* argv);

void writeOut(std::string_view text);
void writeError(std::string_view text);

}  // namespace huevox
