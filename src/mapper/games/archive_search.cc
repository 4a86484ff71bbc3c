#include "mapper/games/archive_search.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/files.h"
#include "platform/game_places.h"
#include "services/text.h"
#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

constexpr const char* kDebianGamesFolder = "/usr/share/games/doom";

std::vector<std::string> splitList(const std::string& list, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(separator, start);
    std::string part = list.substr(start, end == std::string::npos ? end : end - start);
    if (!part.empty()) parts.push_back(std::move(part));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A folder as written in a variable, and the folder it names.
struct WrittenFolder {
  std::string written;
  std::string folder;
};

// The folders of a variable, parted by `separator` ('\0': one folder),
// those that name none left out. Where `quoted` (Windows), a '"' is the
// user's quoting, as PATH takes it: dropped from the name, and a separator
// between two of them is a part of the name.
std::vector<WrittenFolder> writtenFolders(const std::string& value, char separator, bool quoted) {
  std::vector<WrittenFolder> folders;
  WrittenFolder current;
  bool inQuotes = false;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const char c = i < value.size() ? value[i] : '\0';
    if (i == value.size() || (c == separator && !(quoted && inQuotes))) {
      if (!current.folder.empty()) folders.push_back(current);
      current = {};
      continue;
    }
    current.written += c;
    if (quoted && c == '"') {
      inQuotes = !inQuotes;
    } else {
      current.folder += c;
    }
  }
  return folders;
}

// `folder`, then `part` (whose own names are parted by '/'), parted by
// `separator`.
std::string joined(const std::string& folder, const std::string& part, char separator = '/') {
  if (part.empty()) return folder;
  std::string tail = part;
  std::replace(tail.begin(), tail.end(), '/', separator);
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + tail;
  return folder + separator + tail;
}

// A name with Windows' one separator.
std::string withBackslashes(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// What a search has met already, each thing once: by its name, and by the
// file or folder it leads to, so that another spelling of it (a link, a
// trailing "/") counts as met too. Sets, so that the search stays linear in
// what it meets, be it thousands of folders.
class Seen {
 public:
  // False when `name`, or what it leads to, was met before; else notes it.
  bool first(const std::string& name) {
    if (!names_.insert(name).second) return false;
    const std::optional<platform::FileIdentity> identity = platform::identityOf(name);
    return !identity || identities_.insert(*identity).second;
  }

 private:
  std::set<std::string> names_;
  std::set<platform::FileIdentity> identities_;
};

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::vector<std::string> steamLibraries(const std::string& vdf) {
  // Quoted strings in order; a key followed by a string is a pair, a key
  // followed by '{' opens a block. Today's list gives each library a block
  // of its own, with a "path" in it; the older one a numbered key in the
  // outer block (the numbered keys of a library's "apps" are games).
  std::vector<std::string> libraries;
  std::optional<std::string> key;
  int depth = 0;
  for (std::size_t i = 0; i < vdf.size(); ++i) {
    const char c = vdf[i];
    if (c == '{' || c == '}') {
      depth += c == '{' ? 1 : -1;
      key.reset();
      continue;
    }
    if (c != '"') continue;
    std::string text;
    for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
      if (vdf[i] == '\\' && i + 1 < vdf.size()) ++i;
      text += vdf[i];
    }
    if (i >= vdf.size()) break;  // cut short
    if (!key) {
      key = std::move(text);
      continue;
    }
    const bool numbered = !key->empty() && std::all_of(key->begin(), key->end(),
                                                       [](char d) { return d >= '0' && d <= '9'; });
    if (((*key == "path" && depth == 2) || (numbered && depth == 1)) && !text.empty()) {
      libraries.push_back(text);
    }
    key.reset();
  }
  return libraries;
}

namespace {

// The game folders of Steam's libraries (the roots and those their lists
// name) and of GOG's games, with names parted by `separator`.
void addStorePlaces(std::vector<SearchPlace>& places, const std::vector<std::string>& steamRoots,
                    const std::vector<std::string>& gog, char separator) {
  std::vector<std::string> libraries;
  Seen seenLibraries;
  for (const std::string& root : steamRoots) {
    if (!platform::isFolder(root)) continue;
    if (seenLibraries.first(root)) libraries.push_back(root);
    std::vector<unsigned char> vdf;
    std::string error;
    if (readWholeFile(joined(root, "steamapps/libraryfolders.vdf", separator), vdf, error)) {
      for (std::string library : steamLibraries(std::string(vdf.begin(), vdf.end()))) {
        if (separator == '\\') library = withBackslashes(library);
        if (platform::isFolder(library) && seenLibraries.first(library)) {
          libraries.push_back(library);
        }
      }
    }
  }
  for (const std::string& library : libraries) {
    for (const char* game : kSteamGameFolders) {
      places.push_back(
          {"Steam", joined(joined(library, "steamapps/common", separator), game, separator)});
    }
  }
  for (const std::string& folder : gog) {
    for (const char* game : kGogGameFolders) {
      places.push_back({"GOG", joined(folder, game, separator)});
    }
  }
}

}  // namespace

std::vector<SearchPlace> searchPlaces(const Environment& environment,
                                      const platform::RegisteredGameFolders& stores,
                                      bool windowsPlaces) {
  std::vector<SearchPlace> places;
  const auto variable = [&](const char* name) {
    return windowsPlaces ? "%" + std::string(name) + "%" : "$" + std::string(name);
  };
  const auto named = [&](const char* name, char separator) {
    const std::optional<std::string> value = environment(name);
    if (!value) return;
    for (WrittenFolder& dir : writtenFolders(*value, separator, windowsPlaces)) {
      places.push_back({variable(name), std::move(dir.folder), std::move(dir.written)});
    }
  };
  named("HUEVOX2_FREEDOOM_DIR", '\0');
  named("DOOMWADDIR", '\0');
  // Windows' lists are parted by ';' (a drive's name holds a ':').
  named("DOOMWADPATH", windowsPlaces ? ';' : platform::searchPathSeparator());
  if (windowsPlaces) {
    std::vector<std::string> steam;
    for (const std::string& root : stores.steam) steam.push_back(withBackslashes(root));
    std::vector<std::string> gog;
    for (const std::string& folder : stores.gog) gog.push_back(withBackslashes(folder));
    for (SearchPlace& place : places) place.folder = withBackslashes(place.folder);
    addStorePlaces(places, steam, gog, '\\');
    return places;
  }
  const std::optional<std::string> home = environment("HOME");
  if (auto data = environment("XDG_DATA_HOME")) {
    places.push_back({"$XDG_DATA_HOME/games/doom", joined(*data, "games/doom")});
  } else if (home) {
    places.push_back({"$XDG_DATA_HOME/games/doom", joined(*home, ".local/share/games/doom")});
  }
  const std::string dataDirs = environment("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
  for (const std::string& dir : splitList(dataDirs, ':')) {
    places.push_back({"$XDG_DATA_DIRS/games/doom", joined(dir, "games/doom")});
  }

  std::vector<std::string> steamRoots = stores.steam;
  if (home) {
    steamRoots.push_back(joined(*home, ".steam/steam"));
    steamRoots.push_back(joined(*home, ".local/share/Steam"));
  }
  addStorePlaces(places, steamRoots, stores.gog, '/');
  // Where Debian's packages put them, which $HUEVOX2_FREEDOOM_DIR stands in
  // for when it is set.
  if (!environment("HUEVOX2_FREEDOOM_DIR")) {
    places.push_back({kDebianGamesFolder, kDebianGamesFolder});
  }
  return places;
}

std::vector<FoundArchive> findArchives(const std::vector<SearchPlace>& places, bool windowsPlaces) {
  std::vector<FoundArchive> found;
  Seen seen;
  for (const SearchPlace& place : places) {
    if (!platform::isFolder(place.folder) || !seen.first(place.folder)) continue;
    std::vector<FoundArchive> here;
    for (const std::string& name : platform::folderEntries(place.folder)) {
      if (!endsInIgnoringCase(name, ".wad")) continue;
      const std::string path = joined(place.folder, name, windowsPlaces ? '\\' : '/');
      if (platform::isFolder(path)) continue;
      const auto lumps = iwadLumpNames(path);
      if (!lumps) continue;
      if (const EditionRule* edition = editionOf(*lumps)) {
        here.push_back({path, edition, place.where});
      }
    }
    std::stable_sort(here.begin(), here.end(), [](const FoundArchive& a, const FoundArchive& b) {
      return a.edition->preference < b.edition->preference;
    });
    found.insert(found.end(), here.begin(), here.end());
  }
  return found;
}

}  // namespace huevox::mapper
