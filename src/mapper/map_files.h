// Whole-file reads and atomic writes for huevox2-map, and the names it uses
// by default: the archive and the map that huevox2 would pick in the
// current directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace huevox::mapper {

// The archive huevox2 would patch here: "doom.wad", else "doom2.wad", the
// letter case of the names not mattering. Empty when there is neither.
std::optional<std::string> defaultArchiveName();

// The map huevox2 would read here: "play.dat", found ignoring case.
std::string defaultMapName();

// The name to open for a name the user gave (ignoring case as huevox2 does
// when no entry of that exact name exists).
std::string resolveUserName(const std::string& name);

// Reads a whole regular file; on failure returns false and sets `error`.
bool readWholeFile(const std::string& name, std::vector<unsigned char>& bytes, std::string& error);

// Writes `bytes` to `name` through a temporary file in the same directory,
// synced before it takes the name, so that a reader sees the old file or the
// whole new one. Without `replace` an existing file is left alone and the
// write fails with EEXIST. Returns 0 or an errno.
int writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                        bool replace);

bool pathExists(const std::string& name);

}  // namespace huevox::mapper
