// POSIX side of system_words.h: Debian's packages and folders.
#include "platform/system_words.h"

namespace huevox::platform {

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
  };
  return kWords;
}

}  // namespace huevox::platform
