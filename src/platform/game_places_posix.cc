// POSIX side of game_places.h: folders read with opendir, and no registry.
//
// POSIX side of the system's words (game_places.h): Debian's packages and folders.
#include "platform/game_places.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace huevox::platform {

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool isFolder(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char searchPathSeparator() {
  return ':';
}

RegisteredGameFolders registeredGameFolders() {
  return {};
}

const SystemWords& systemWords() {
  static constexpr SystemWords kWords = {
      '\'',
      "when left out the first game archive found in\n"
      "$HUEVOX2_FREEDOOM_DIR, $DOOMWADDIR, $DOOMWADPATH, $XDG_DATA_HOME/games/doom,\n"
      "$XDG_DATA_DIRS/games/doom, Steam's libraries, GOG's games (Windows) and\n"
      "/usr/share/games/doom, in this order (init --list shows them).\n",
      "install Debian's freedoom package",
      "Debian package dsda-doom",
      false,
      true,
      "terminal",
      "a colour in #RRGGBB needs quotes, '#FF8000': unquoted, a shell takes the # for a "
      "comment",
  };
  return kWords;
}

std::string typedWord(std::string_view words) {
  std::string typed = "'";
  for (char c : words) typed += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return typed + "'";
}

std::string shellWord(std::string_view word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./:=+@,%").find(c) != std::string_view::npos;
  });
  return plain ? std::string(word) : typedWord(word);
}

}  // namespace huevox::platform
