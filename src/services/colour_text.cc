#include "services/colour_text.h"

namespace huevox {

void showColourText(const ColourText& text) {
  platform::writeColourText(text);
}

std::string colourTextBytes(const ColourText& text) {
  return platform::colourSequences(text);
}

void showProgressLine(std::string_view text) {
  platform::writeProgressLine(text);
}

void clearProgressLine() {
  platform::clearProgressLine();
}

}  // namespace huevox
