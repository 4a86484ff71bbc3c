// Windows side of system_words.h: a folder of the user's choice (where
// Freedoom was unpacked), the engine's .exe, and cmd's double quotes.
#include "platform/system_words.h"

namespace huevox::platform {

const SystemWords& systemWords() {
  static constexpr SystemWords kWords = {
      '"',
      "when left out the first game archive found in\n"
      "%HUEVOX2_FREEDOOM_DIR%, %DOOMWADDIR%, %DOOMWADPATH%, Steam's libraries and\n"
      "GOG's games, in this order (init --list shows them).\n",
      "unpack Freedoom's zip and set HUEVOX2_FREEDOOM_DIR to its folder",
      "dsda-doom.exe, in a folder on the PATH",
      true,
      false,
  };
  return kWords;
}

}  // namespace huevox::platform
