// POSIX side of game_places.h: folders read with opendir, and no registry.
#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/game_places.h"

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

}  // namespace huevox::platform
