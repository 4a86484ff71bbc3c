// How this system's users name the places and packages that huevox2-map
// speaks of, and how their shell quotes words: Debian's on POSIX systems,
// Windows' own on Windows.
#pragma once

namespace huevox::platform {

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
};

const SystemWords& systemWords();

}  // namespace huevox::platform
