// Text operations on byte strings. Counts and positions come from the
// program's own arithmetic, so a negative count or a start below 1 is a
// failure of the run rather than something to clamp quietly.
#include "services/text.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/game_places.h"
#include "services/run_end.h"

namespace huevox {

std::string toUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = platform::upperCaseLetter(c);
  return result;
}

std::string toLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = platform::lowerCaseLetter(c);
  return result;
}

std::string trimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string trimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string leftPart(std::string_view text, int count, const std::source_location& where) {
  if (count < 0) fatalError(errors::kIllegalFunctionCall, where);
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string rightPart(std::string_view text, int count, const std::source_location& where) {
  if (count < 0) fatalError(errors::kIllegalFunctionCall, where);
  const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(count));
  return std::string(text.substr(text.size() - kept));
}

std::string midPart(std::string_view text, int start, int count,
                    const std::source_location& where) {
  if (count < 0 || start < 1) fatalError(errors::kIllegalFunctionCall, where);
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) return std::string();
  return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

std::int16_t findText(int start, std::string_view text, std::string_view pattern,
                      const std::source_location& where) {
  if (start <= 0) fatalError(errors::kIllegalFunctionCall, where);
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  if (text.empty() || from >= text.size()) return 0;
  if (pattern.empty()) return static_cast<std::int16_t>(start);
  const std::size_t found = text.find(pattern, from);
  return found == std::string_view::npos ? 0 : static_cast<std::int16_t>(found + 1);
}

std::int16_t findText(std::string_view text, std::string_view pattern) {
  return findText(1, text, pattern);
}

std::int16_t textLength(std::string_view text) {
  return static_cast<std::int16_t>(text.size());
}

bool textEquals(std::string_view a, std::string_view b) {
  return a == b;
}

bool endsInIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         platform::equalsIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

std::string quotedWord(std::string_view word) {
  if (word.size() <= kLongestQuotedWord) return "'" + std::string(word) + "'";
  std::size_t cut = kLongestQuotedWord;
  // Back to the start of a character: a UTF-8 continuation byte is 10xxxxxx.
  const auto continues = [&](std::size_t at) {
    return (static_cast<unsigned char>(word[at]) & 0xC0u) == 0x80u;
  };
  for (std::size_t back = 0; back < 3 && cut > 0 && continues(cut); ++back) --cut;
  return "'" + std::string(word.substr(0, cut)) + "...' (" + std::to_string(word.size()) +
         " bytes)";
}

std::string typedCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += platform::shellWord(word);
  }
  return line;
}

std::string typedHuevox2Command(const std::string& words) {
  std::vector<std::string> parts = {"huevox2"};
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = words.find(' ', start);
    parts.push_back(words.substr(start, blank == std::string::npos ? blank : blank - start));
    if (parts.back().empty()) return "huevox2 " + platform::shellWord(words);
    if (blank == std::string::npos) return typedCommandLine(parts);
    start = blank + 1;
  }
}

}  // namespace huevox
