// The files of huevox2-map: the names it uses by default (the archive and
// the map that huevox2 would pick in the current directory).
#pragma once

#include <optional>
#include <string>

namespace huevox::mapper {

// The archive huevox2 would patch here: "doom.wad", else "doom2.wad", the
// letter case of the names not mattering (one that another program holds
// counts, as it does for huevox2). Empty when there is neither.
std::optional<std::string> defaultArchiveName();

// Whether a file of that name is here: one that can be read, or one that
// another program holds open so that no one else may read it, which is there
// all the same (reading it then says so).
bool isHere(const std::string& name);

// What to say of a file that could not be read: the other program's hold
// where that is why, else the system's words (`error`).
std::string cannotRead(const std::string& name, const std::string& error);

// The map huevox2 would read here: "play.dat", found ignoring case.
std::string defaultMapName();

}  // namespace huevox::mapper
