#include "services/program_io.h"

#include "platform/standard_streams.h"

namespace huevox {

const SystemWords& systemWords() {
  return platform::systemWords();
}

std::string typedWord(std::string_view words) {
  const char q = systemWords().quote;
  std::string typed(1, q);
  if (q == '\'') {
    for (char c : words) typed += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return typed + q;
  }
  std::size_t backslashes = 0;
  for (char c : words) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == q) typed.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    typed += c;
  }
  typed.append(backslashes, '\\');  // before the closing quote
  return typed + q;
}

std::string typedCommand(std::string_view command) {
  const char q = systemWords().quote;
  return q + std::string(command) + q;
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
