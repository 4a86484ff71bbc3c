// What a search for the games a player has asks of the system: the entries
// of a folder, parts of a file, the separator of a search path, and the
// folders the registry records for the stores that install games.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huevox {

// The names in `folder`, sorted by their bytes; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// Whether `name` leads to a folder (links followed).
bool isFolder(const std::string& name);

// What parts the folders of one variable (DOOMWADPATH): ':', or ';' on
// Windows.
char searchPathSeparator();

// Up to `count` bytes of regular file `name` from the 0-based `offset`, and
// its size; false when it cannot be opened or read.
bool readFilePart(const std::string& name, std::int64_t offset, std::size_t count,
                  std::vector<unsigned char>& bytes, std::int64_t& size);

// Steam's own folders and GOG's game folders, as the registry records them;
// none where there is no registry.
struct StoreFolders {
  std::vector<std::string> steam;
  std::vector<std::string> gog;
};
StoreFolders registeredStoreFolders();

}  // namespace huevox
