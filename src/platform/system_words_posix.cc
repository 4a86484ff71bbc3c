// POSIX side of system_words.h: Debian's packages and folders.
#include "platform/system_words.h"

namespace huevox::platform {

const SystemWords& systemWords() {
  static constexpr SystemWords kWords = {
      '\'',
      "Debian's freedoom2.wad, else freedoom1.wad, when\n"
      "left out (in /usr/share/games/doom, or in $HUEVOX2_FREEDOOM_DIR).\n",
      "install Debian's freedoom package",
      "Debian package dsda-doom",
  };
  return kWords;
}

std::string freedoomFolder() {
  return "/usr/share/games/doom";
}

}  // namespace huevox::platform
