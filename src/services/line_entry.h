// The prompted line entry: "? ", a one-line editor, and the item rule that
// answers "Redo from start" until the line holds exactly one item.
#pragma once

#include <string>
#include <string_view>

namespace huevox {

// Writes `prompt` and "? ", lets the user edit a line, and returns its one
// text item. Ctrl-C or a break ends the run with "*Break*"; the end of a
// redirected input ends it with "Input past end of file".
std::string enterLine(std::string_view prompt);

// The item of a typed line; false when the line does not hold exactly one.
bool takeItem(std::string_view line, std::string& item);

}  // namespace huevox
