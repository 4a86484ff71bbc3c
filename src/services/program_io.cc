#include "services/program_io.h"

#include "platform/standard_streams.h"

namespace huevox {

const SystemWords& systemWords() {
  return platform::systemWords();
}

std::vector<std::string> programArguments(int argc, const char* const* argv) {
  return platform::programArguments(argc, argv);
}

void writeOut(std::string_view text) {
  platform::writeStandardText(platform::StandardStream::Output, text);
}

void writeError(std::string_view text) {
  platform::writeStandardText(platform::StandardStream::Error, text);
}

}  // namespace huevox
