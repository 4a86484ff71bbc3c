// Where a system keeps the games a player has: the entries of a folder, the
// separator of a list of folders in one variable, and the folders that
// Windows' registry names for the stores that install games (Steam, GOG).
#pragma once

#include <string>
#include <vector>

namespace huevox::platform {

// The names in `folder` (files and folders, "." and ".." left out), in the
// order the system gives them; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// Whether `name` leads to a folder (links followed).
bool isFolder(const std::string& name);

// What parts the folders of a search path such as DOOMWADPATH: ':', and on
// Windows ';' (a drive's name holds a ':').
char searchPathSeparator();

// The folders the registry records for installed games: Steam's own folder
// (its first library), and the folder of each game that GOG installed.
// None on a system without a registry.
struct RegisteredGameFolders {
  std::vector<std::string> steam;
  std::vector<std::string> gog;
};
RegisteredGameFolders registeredGameFolders();

}  // namespace huevox::platform
