// Where a system keeps the games a player has, and the words its users know
// those places and packages by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace huevox::platform {

// --- Game places -------------------------------------------------------------
// Where a system keeps the games a player has: the entries of a folder, the
// separator of a list of folders in one variable, and the folders that
// Windows' registry names for the stores that install games (Steam, GOG).

// The names in `folder` (files and folders, "." and ".." left out), sorted
// by their bytes; none when it cannot be read.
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

// --- The system's words ------------------------------------------------------
// How this system's users name the places and packages that huevox2-map
// speaks of, and how their shell quotes words: Debian's on POSIX systems,
// Windows' own on Windows.

struct SystemWords {
  char quote;  // around an example's words that hold blanks
  // Where init's archive comes from when none is named: the end of a
  // sentence of the help, "...the archive to copy, " this.
  const char* freedoomSource;
  // What to do when it is not there, for "no freedoom2.wad or
  // freedoom1.wad in FOLDER (" this ", or name an archive)".
  const char* freedoomInstall;
  // Where the in-game engine comes from, for "...which is not installed
  // (" this ")".
  const char* engineSource;
  // Where init looks and how it names the places: on Windows a variable as
  // %NAME%, names parted by '\', and only the variables and the registry's
  // folders; elsewhere $NAME, '/', and also XDG's data folders, the home's
  // Steam folders and /usr/share/games/doom.
  bool windowsPlaces;
  // Whether show --in-game is offered: the engine hands its frames to
  // commands that a POSIX shell runs, which Windows has not.
  bool inGameOffered;
  // What its users call the window that a program's text is shown in, for
  // "the " this, "a " this: "terminal", on Windows "console window".
  const char* terminal;
  // Why a colour in #RRGGBB needs quotes where the shell takes a # for a
  // comment: the end of "paint needs a colour (" this ")".
  const char* hashQuotes;
};

const SystemWords& systemWords();

// Words for the user to type as one word of this system's shell, in its
// quotes: 'C A 176 200' (a ' inside as '\''), or on Windows "C A 176 200",
// as cmd and the C runtime read them back (a " inside as \", with the
// backslashes before it doubled).
std::string typedWord(std::string_view words);

// One argument of a command for the user to type, as this system's shell
// reads it back whole: as it stands where it holds only letters, digits
// and "-_./:=+@,", and "%" on POSIX or a backslash on Windows (each plain
// to that shell); otherwise quoted as typedWord does, so that blanks, "&",
// "|", "^", "!", quotes and what is not ASCII reach the program as they are.
// On Windows, where cmd expands %NAME% even in quotes, each "%" is in
// quotes of its own ("50"%" off"), and a word with a double quote in it has
// each of cmd's special characters, the quotes included, after a caret
// (cmd ends a quoted part at any quote): cmd takes the carets away and the
// program reads the C runtime's quoting.
std::string shellWord(std::string_view word);

}  // namespace huevox::platform
