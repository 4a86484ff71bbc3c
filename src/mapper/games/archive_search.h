// Where init looks for the game archives a player has, in the order it
// takes them, and what it finds there:
//   1. $HUEVOX2_FREEDOOM_DIR
//   2. $DOOMWADDIR
//   3. each folder of $DOOMWADPATH (parted by ':', on Windows by ';')
//   4. $XDG_DATA_HOME/games/doom (by default ~/.local/share/games/doom)
//   5. each $XDG_DATA_DIRS/games/doom (by default /usr/local/share, then
//      /usr/share: Debian's freedoom and game-data-packager's packages)
//   6. Steam's libraries: ~/.steam/steam and ~/.local/share/Steam (on
//      Windows, the folders the registry names), and every library their
//      steamapps/libraryfolders.vdf lists; in each, the game folders of
//      kSteamGameFolders
//   7. the folders of the games GOG installed, as the registry names them
//      (Windows), and the kGogGameFolders in each
//   8. /usr/share/games/doom, unless $HUEVOX2_FREEDOOM_DIR stands in for it
// Windows' places (`windowsPlaces`) are 1, 2, 3, 6 and 7 alone, Steam's
// from the registry only, labelled %HUEVOX2_FREEDOOM_DIR%, %DOOMWADDIR% and
// %DOOMWADPATH%, every name parted by '\' alone. A Windows user writes a
// folder with blanks in double quotes, as cmd and PATH take it: the quotes
// are dropped (no Windows name holds one), and a ';' between them parts no
// folders.
// A folder reached twice is looked in once, at its first place. In a folder,
// the archives go by their edition's preference, then by name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/edition.h"
#include "platform/game_places.h"

namespace huevox::mapper {

inline constexpr const char* kSteamGameFolders[] = {
    "Doom 2/base",     "Doom 2/finaldoombase",    "Ultimate Doom/base",
    "Final Doom/base", "Ultimate Doom/rerelease", "Doom 2/rerelease",
};
inline constexpr const char* kGogGameFolders[] = {"", "doom2", "TNT", "Plutonia", "rerelease"};

// One folder to look in, and the place it stands for ("$DOOMWADDIR", "Steam");
// for a folder that the user named in a variable, the name as written there
// (on Windows with its quotes), else empty.
struct SearchPlace {
  std::string where;
  std::string folder;
  std::string written = {};
};

// The value of an environment variable; nothing when it is unset or empty.
using Environment = std::function<std::optional<std::string>(const char*)>;

// The process's own environment.
std::optional<std::string> processEnvironment(const char* name);

// The folders to look in, in order, before any is read but the Steam
// libraries' lists.
std::vector<SearchPlace> searchPlaces(const Environment& environment,
                                      const platform::RegisteredGameFolders& stores,
                                      bool windowsPlaces);

struct FoundArchive {
  std::string path;
  const EditionRule* edition = nullptr;
  std::string where;
};

// Every game archive in the places, in the order init takes them; a name
// is the folder's and the file's, parted by '\\' for Windows' places, else
// by '/'.
std::vector<FoundArchive> findArchives(const std::vector<SearchPlace>& places, bool windowsPlaces);

// The libraries that a Steam libraryfolders.vdf lists (its "path" values,
// or in its older form, the values of numbered keys).
std::vector<std::string> steamLibraries(const std::string& vdf);

}  // namespace huevox::mapper
