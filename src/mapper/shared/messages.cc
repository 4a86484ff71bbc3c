#include "mapper/shared/messages.h"

#include <cstdarg>
#include <cstdio>

#include "platform/game_places.h"
#include "platform/standard_streams.h"

namespace huevox::mapper {

namespace {

// The length of the UTF-8 sequence that starts at `at`, and its code point;
// 0 when the bytes there are no well-formed sequence.
std::size_t sequenceAt(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

bool isControl(char32_t code) {
  return (code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F);
}

// What reorders text or hides itself: the bidirectional marks (ALM, LRM,
// RLM), embeddings and overrides (U+202A-U+202E) and isolates
// (U+2066-U+2069); the zero-width space, joiners, word joiner and the
// byte order mark; and the line and paragraph separators, line breaks of
// their own.
bool isHidingOrReordering(char32_t code) {
  return code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

std::string visible(std::string_view text, bool oneLine) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = sequenceAt(text, at, code);
    if (length == 0 || isControl(code) || isHidingOrReordering(code) ||
        (oneLine && (code == '\n' || code == '\t'))) {
      shown += '?';
      at += length == 0 ? 1 : length;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace

std::string visibleText(std::string_view text) {
  return visible(text, false);
}

std::string visibleName(std::string_view name) {
  return visible(name, true);
}

void say(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  platform::writeStandardText(platform::StandardStream::Output, visibleText(text));
}

void complain(const std::string& message) {
  platform::writeStandardText(platform::StandardStream::Error,
                              "huevox2-map: " + visibleName(message) + "\n");
}

std::string countOf(std::size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string tryHelpLine() {
  return "For more information: huevox2-map --help\n";
}

void complainOfUsage(const std::string& message) {
  complain(message);
  platform::writeStandardText(platform::StandardStream::Error, tryHelpLine());
}

}  // namespace huevox::mapper
