#include "services/program_io.h"

#include <cstdarg>
#include <cstdio>

#include "platform/program_arguments.h"
#include "platform/standard_output.h"

namespace huevox {
namespace {

std::string formatted(const char* format, std::va_list arguments) {
  std::va_list measure;
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.pop_back();
  return text;
}

}  // namespace

const SystemWords& systemWords() {
  return platform::systemWords();
}

std::string freedoomFolder() {
  return platform::freedoomFolder();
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

void printOut(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = formatted(format, arguments);
  va_end(arguments);
  writeOut(text);
}

void printError(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = formatted(format, arguments);
  va_end(arguments);
  writeError(text);
}

}  // namespace huevox
