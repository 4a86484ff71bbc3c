// POSIX side of colour_text.h: a terminal takes the sequences as they are.
#include <cstdio>

#include "platform/colour_text.h"

namespace huevox::platform {

void writeColourSequences(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void writeProgressLine(std::string_view text) {
  std::fputc('\r', stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void clearProgressLine() {
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

}  // namespace huevox::platform
