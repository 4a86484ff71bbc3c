// POSIX side of program_arguments.h: the bytes of argv.
#include "platform/program_arguments.h"

namespace huevox::platform {

std::vector<std::string> programArguments(int argc, const char* const* argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace huevox::platform
