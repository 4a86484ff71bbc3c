// The files of huevox2-map: the names it uses by default (the archive and
// the map that huevox2 would pick in the current directory).
#pragma once

#include <optional>
#include <string>

namespace huevox::mapper {

// The archive huevox2 would patch here: "doom.wad", else "doom2.wad", the
// letter case of the names not mattering. Empty when there is neither.
std::optional<std::string> defaultArchiveName();

// When there is neither: the one of those names that is there but held by
// another program, which lets no one read it.
std::optional<std::string> heldArchiveName();

// The map huevox2 would read here: "play.dat", found ignoring case.
std::string defaultMapName();

// The name to open for a name the user gave (ignoring case as huevox2 does
// when no entry of that exact name exists).
std::string resolveUserName(const std::string& name);

}  // namespace huevox::mapper
