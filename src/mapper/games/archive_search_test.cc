/*
 * Tests the search in its three steps: the list of places made from variables and store folders,
 * the parsing of Steam's library list, and the look into the folders for archives. The place tests
 * pass in a made-up environment and store list, so the variables of the machine that runs them
 * don't matter. Their folders mostly need not exist, since only Steam's roots and libraries are
 * checked on disk while the list is made; `findArchives` is the step that needs real files.
 */
#include "mapper/games/archive_search.h"
#include "platform/game_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

// Treats an empty value as unset, as `processEnvironment` does. The lambda holds its own copy of
// the map, so it outlives the argument, and a variable left out of the map is unset even if the
// process has it.
Environment environmentOf(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    return found->second;
  };
}

// One string per place, so that a single comparison checks label, folder and order together;
// `written` is left out and has its own checks.
std::vector<std::string> foldersOf(const std::vector<SearchPlace>& places) {
  std::vector<std::string> folders;
  for (const SearchPlace& place : places) folders.push_back(place.where + " " + place.folder);
  return folders;
}

TEST(SearchPlaces, TheVariablesInOrderThenDebiansFolder) {
  const std::string sep(1, platform::searchPathSeparator());
  // The doubled separator leaves an empty part, which must yield no place. The separator is the
  // platform's own because DOOMWADPATH is split by it here, while XDG_DATA_DIRS is split by ':'
  // everywhere. The slash that ends "/d/" must not be doubled in the joined name. With HOME unset
  // there are no Steam roots to try.
  const auto places = searchPlaces(environmentOf({{"DOOMWADDIR", "/w"},
                                                  {"DOOMWADPATH", "/p1" + sep + sep + "/p2"},
                                                  {"XDG_DATA_HOME", "/d/"},
                                                  {"XDG_DATA_DIRS", "/x:/y"}}),
                                   {}, false);
  EXPECT_EQ(foldersOf(places), (std::vector<std::string>{
                                   "$DOOMWADDIR /w",
                                   "$DOOMWADPATH /p1",
                                   "$DOOMWADPATH /p2",
                                   "$XDG_DATA_HOME/games/doom /d/games/doom",
                                   "$XDG_DATA_DIRS/games/doom /x/games/doom",
                                   "$XDG_DATA_DIRS/games/doom /y/games/doom",
                                   "/usr/share/games/doom /usr/share/games/doom",
                               }));
}

TEST(SearchPlaces, DefaultsComeFromTheHomeFolder) {
  // The Steam roots under this home are no folders, so they add nothing. /usr/share/games/doom is
  // listed twice, once through the default data folders and once as Debian's: the list keeps
  // repeats, and `findArchives` skips them later.
  const auto places = searchPlaces(environmentOf({{"HOME", "/nonexistent-home"}}), {}, false);
  EXPECT_EQ(foldersOf(places),
            (std::vector<std::string>{
                "$XDG_DATA_HOME/games/doom /nonexistent-home/.local/share/games/doom",
                "$XDG_DATA_DIRS/games/doom /usr/local/share/games/doom",
                "$XDG_DATA_DIRS/games/doom /usr/share/games/doom",
                "/usr/share/games/doom /usr/share/games/doom",
            }));
}

TEST(SearchPlaces, OurOwnFolderComesFirstAndStandsInForDebians) {
  // With neither HOME nor XDG_DATA_HOME there is no place for the user's own data folder, and
  // XDG_DATA_DIRS replaces the two default folders.
  const auto places = searchPlaces(
      environmentOf({{"HUEVOX2_FREEDOOM_DIR", "/f"}, {"XDG_DATA_DIRS", "/x"}}), {}, false);
  EXPECT_EQ(foldersOf(places), (std::vector<std::string>{
                                   "$HUEVOX2_FREEDOOM_DIR /f",
                                   "$XDG_DATA_DIRS/games/doom /x/games/doom",
                               }));
}

TEST(SearchPlaces, TheRegistrysGogFoldersAndTheirGameFolders) {
  platform::RegisteredGameFolders stores;
  stores.gog = {"C:\\GOG Games\\DOOM 2"};
  // Steam's folders are taken only where they are folders.
  stores.steam = {"/nonexistent-steam"};
  const auto places = searchPlaces(environmentOf({{"XDG_DATA_DIRS", "/x"}}), stores, false);
  std::vector<std::string> gog;
  for (const SearchPlace& place : places) {
    EXPECT_NE(place.where, "Steam");
    if (place.where == "GOG") gog.push_back(place.folder);
  }
  // The first entry of `kGogGameFolders` is empty, which gives the registered folder itself. With
  // `windowsPlaces` false the rest are joined by '/' and the backslashes already in the name stay.
  EXPECT_EQ(gog, (std::vector<std::string>{
                     "C:\\GOG Games\\DOOM 2",
                     "C:\\GOG Games\\DOOM 2/doom2",
                     "C:\\GOG Games\\DOOM 2/TNT",
                     "C:\\GOG Games\\DOOM 2/Plutonia",
                     "C:\\GOG Games\\DOOM 2/rerelease",
                 }));
}

TEST(SearchPlaces, WindowsPlacesAreTheVariablesAndTheRegistrysInItsOwnForm) {
  platform::RegisteredGameFolders stores;
  stores.gog = {"C:/GOG Games/DOOM 2"};
  // The list is split by ';' here on any platform, so the ':' of a drive stays in its name and the
  // empty part of ";;" is dropped. Slashes are turned in the variables' folders and in the
  // registry's alike.
  const auto places = searchPlaces(environmentOf({{"HUEVOX2_FREEDOOM_DIR", "C:\\f"},
                                                  {"DOOMWADDIR", "D:/w"},
                                                  {"DOOMWADPATH", "C:/p1;;C:\\p2"},
                                                  {"HOME", "/nonexistent-home"},
                                                  {"XDG_DATA_HOME", "/d"},
                                                  {"XDG_DATA_DIRS", "/x"}}),
                                   stores, true);
  // No Unix place, whatever the variables say; one separator in a name.
  EXPECT_EQ(foldersOf(places), (std::vector<std::string>{
                                   "%HUEVOX2_FREEDOOM_DIR% C:\\f",
                                   "%DOOMWADDIR% D:\\w",
                                   "%DOOMWADPATH% C:\\p1",
                                   "%DOOMWADPATH% C:\\p2",
                                   "GOG C:\\GOG Games\\DOOM 2",
                                   "GOG C:\\GOG Games\\DOOM 2\\doom2",
                                   "GOG C:\\GOG Games\\DOOM 2\\TNT",
                                   "GOG C:\\GOG Games\\DOOM 2\\Plutonia",
                                   "GOG C:\\GOG Games\\DOOM 2\\rerelease",
                               }));
}

// Windows users write a folder with blanks in double quotes (set
// DOOMWADDIR="C:\Games\freedoom"), and cmd keeps them in the value: the
// folder is the name without them, a ';' between them no separator, and the
// name as written is kept for init --list. On POSIX a '"' is a letter.
TEST(SearchPlaces, AFolderInDoubleQuotesIsTheFolderWithoutThemOnWindows) {
  // In the last variable the ';' in "C:\a;b" falls between quotes and stays in the name. The
  // quotes around "D:\My Games" close before "\wads", yet both pieces make one folder. The final
  // pair of quotes names nothing, so it gives no place although its written form is not empty.
  const auto places = searchPlaces(
      environmentOf({{"HUEVOX2_FREEDOOM_DIR", "\"C:\\GOG Games\\DOOM 2\\doom2\""},
                     {"DOOMWADDIR", "\"C:\\Games\\freedoom\""},
                     {"DOOMWADPATH", "\"C:\\a;b\";C:\\c;\"D:\\My Games\"\\wads;\"\""}}),
      {}, true);
  EXPECT_EQ(foldersOf(places), (std::vector<std::string>{
                                   "%HUEVOX2_FREEDOOM_DIR% C:\\GOG Games\\DOOM 2\\doom2",
                                   "%DOOMWADDIR% C:\\Games\\freedoom",
                                   "%DOOMWADPATH% C:\\a;b",
                                   "%DOOMWADPATH% C:\\c",
                                   "%DOOMWADPATH% D:\\My Games\\wads",
                               }));
  // With no store folders the places are just the variables' five, so the written names line up
  // with the folders above.
  std::vector<std::string> written;
  for (const SearchPlace& place : places) written.push_back(place.written);
  EXPECT_EQ(written,
            (std::vector<std::string>{"\"C:\\GOG Games\\DOOM 2\\doom2\"", "\"C:\\Games\\freedoom\"",
                                      "\"C:\\a;b\"", "C:\\c", "\"D:\\My Games\"\\wads"}));
  const auto posix =
      searchPlaces(environmentOf({{"DOOMWADDIR", "\"/w\""}, {"HOME", "/h"}}), {}, false);
  // `front()` needs a place to exist; DOOMWADDIR's comes first because HUEVOX2_FREEDOOM_DIR is
  // unset.
  ASSERT_FALSE(posix.empty());
  EXPECT_EQ(posix.front().folder, "\"/w\"");
  EXPECT_EQ(posix.front().written, "\"/w\"");
  // Only the variables' own folders were written by the user.
  for (const SearchPlace& place : posix) {
    if (place.where != "$DOOMWADDIR") {
      EXPECT_EQ(place.written, "") << place.folder;
    }
  }
}

// In the current form a "path" counts at depth 2, inside a library's block. "2300" is a numbered
// key too, but it stands at depth 3 under "apps", so its value is no library. The doubled
// backslashes are the list's own escapes and come out single.
TEST(SteamLibraries, BothFormsOfTheList) {
  const std::string current =
      "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
      "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"2300\"\t\t\"123\"\n\t\t}\n\t}\n"
      "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Games\\\\Steam\"\n\t}\n}\n";
  EXPECT_EQ(steamLibraries(current),
            (std::vector<std::string>{"/home/u/.local/share/Steam", "D:\\Games\\Steam"}));
  // Here a numbered key counts at depth 1. The "1" after "TimeNextStatsReport" is a value and must
  // be consumed as one: taken for a key, it would make "ContentStatsID" a library.
  const std::string older =
      "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n"
      "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"/mnt/games/steam\"\n}\n";
  EXPECT_EQ(steamLibraries(older), (std::vector<std::string>{"/mnt/games/steam"}));
  // A string with no closing quote ends the parse before it can become a key or a value.
  EXPECT_TRUE(steamLibraries("\"cut short").empty());
}

// A folder is looked in once, whichever of its spellings comes first; the
// others count as seen by the folder they lead to.
TEST(FindArchives, AFolderUnderAnotherSpellingIsLookedInOnce) {
  // Must come before the files are made, since their relative names are expected under
  // `dir.path()`.
  huevox::testing::ScopedTempDir dir;
  std::filesystem::create_directories("games/inner");
  testing::TestWad archive;
  archive.add("MAP01", {});
  std::vector<unsigned char> iwad = archive.build();
  iwad[0] = 'I';  // a game's own archive
  huevox::testing::writeFile("games/doom2.wad", iwad);
  const std::string games = dir.path() + "/games";
  // "again" is met by name; "slash" and "dot" are new names but lead to the folder already met.
  // "dot" needs `inner` to exist, or the path would lead nowhere. "missing" is passed over as no
  // folder, and "inner" is a folder of its own that holds no archive.
  const auto found = findArchives({{"first", games},
                                   {"again", games},
                                   {"slash", games + "/"},
                                   {"dot", games + "/inner/.."},
                                   {"missing", dir.path() + "/none"},
                                   {"inner", games + "/inner"}},
                                  false);
  // Stops the test here if nothing was found, as `found[0]` is read next. The label and path are
  // those of the first spelling.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].where, "first");
  EXPECT_EQ(found[0].path, games + "/doom2.wad");
}

}  // namespace
}  // namespace huevox::mapper
