// huevox2-map's readers of outside text, over arbitrary bytes: Steam's
// library list, the mark of its own pictures, the filter of the names it
// prints, paint's colour words, the reading of huevox2's words, and the
// positions file it writes of outside names. The first byte picks the
// reader; each result is checked against what the reader promises, in
// rules written here from those promises.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "mapper/games/archive_search.h"
#include "mapper/paint/as_run.h"
#include "mapper/paint/paint.h"
#include "mapper/paint/run_reading.h"
#include "mapper/pictures/png_writer.h"
#include "mapper/pictures/positions.h"
#include "mapper/shared/messages.h"

using namespace huevox;
using namespace huevox::mapper;

namespace {

// How long a refusal may be: its own words, the list of colour names, and
// each word it names cut to kLongestQuotedWord bytes with its length.
constexpr std::size_t kLongestRefusal = 1000;

// The code points of well-formed UTF-8 `text`; false when it is not.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& codes) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80       ? 1
                         : lead >> 5 == 6  ? 2
                         : lead >> 4 == 14 ? 3
                         : lead >> 3 == 30 ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      code = code << 6 | (next & 0x3Fu);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    codes.push_back(code);
    i += length;
  }
  return true;
}

// What may never reach the terminal from outside text: controls (C0 but
// the line feed, DEL, C1) and what reorders or hides text.
bool mayNotShow(char32_t code) {
  const bool control = (code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F);
  const bool bidi = code == 0x061C || code == 0x200E || code == 0x200F ||
                    (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
  const bool hidden = (code >= 0x200B && code <= 0x200D) || (code >= 0x2060 && code <= 0x2064) ||
                      code == 0xFEFF || code == 0x2028 || code == 0x2029;
  return control || bidi || hidden;
}

void checkNameFilter(std::string_view input) {
  for (const bool oneLine : {false, true}) {
    const std::string shown = oneLine ? visibleName(input) : visibleText(input);
    std::vector<char32_t> codes;
    FUZZ_CHECK(decodeUtf8(shown, codes), "the filter let through bytes that are no UTF-8");
    for (char32_t code : codes) {
      FUZZ_CHECK(!mayNotShow(code), "U+%04X shown", static_cast<unsigned>(code));
      FUZZ_CHECK(!oneLine || (code != '\n' && code != '\t'), "a name made a line");
    }
    // Every input byte is shown or stands in a '?' of its own, no more.
    FUZZ_CHECK(shown.size() <= input.size(), "%zu bytes shown of %zu", shown.size(), input.size());
    FUZZ_CHECK(visibleText(shown) == shown, "the filter is not stable");
  }
}

void checkSteamLibraries(std::string_view input) {
  const std::vector<std::string> libraries = steamLibraries(std::string(input));
  std::size_t total = 0;
  for (const std::string& library : libraries) {
    FUZZ_CHECK(!library.empty(), "an empty library");
    total += library.size();
  }
  // Each library is a quoted string of the list's, escapes taken out.
  FUZZ_CHECK(total <= input.size(), "%zu bytes of libraries from %zu", total, input.size());
}

void checkPictureMark(std::string_view input) {
  // A picture of ours is told by its start: the bytes that follow it never
  // make it another's, and a start that is not ours never becomes ours by
  // what follows within the first chunks.
  std::vector<unsigned char> png;
  std::string error;
  const std::vector<unsigned char> pixel = {1, 2, 3, 255};
  FUZZ_CHECK(encodePng(pixel, 1, 1, png, error), "%s", error.c_str());
  FUZZ_CHECK(isOurPicture(png), "our own picture is not ours");
  const std::size_t cut = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 64;
  std::vector<unsigned char> start(
      png.begin(), png.begin() + static_cast<std::ptrdiff_t>(std::min(cut, png.size())));
  start.insert(start.end(), input.begin(), input.end());
  const std::vector<unsigned char> whole(start);
  const bool ours = isOurPicture(whole);
  for (std::size_t length = 0; length <= whole.size(); length += 1 + length / 4) {
    const std::vector<unsigned char> prefix(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(length));
    FUZZ_CHECK(!isOurPicture(prefix) || ours, "a start of %zu bytes is ours, the whole is not",
               length);
  }
  std::vector<unsigned char> longer(png);
  longer.insert(longer.end(), input.begin(), input.end());
  FUZZ_CHECK(isOurPicture(longer), "bytes after our picture made it another's");
}

Palette greyPalette() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto level = static_cast<unsigned char>(i);
    palette[i] = Rgb{level, level, static_cast<unsigned char>(255 - level)};
  }
  return palette;
}

void checkPaintWords(std::string_view input) {
  static const Palette palette = greyPalette();
  const auto bar = input.find('|');
  const std::string_view colours = input.substr(0, bar);
  std::optional<std::string> coverage;
  if (bar != std::string_view::npos) coverage = std::string(input.substr(bar + 1));
  PaintChoice choice;
  std::string error;
  if (readPaintChoice(wordsOf(colours), coverage, palette, choice, error)) {
    const RecolourPlan plan = planOfChoice(choice, palette);
    FUZZ_CHECK(!paintChoiceText(choice).empty(), "a choice without words");
    (void)plan;
  } else {
    FUZZ_CHECK(!error.empty(), "a refusal without words");
    FUZZ_CHECK(error.size() <= kLongestRefusal, "a refusal of %zu bytes", error.size());
  }
  const std::optional<PaintColour> one = readPaintColour(colours, palette, error);
  FUZZ_CHECK(one || error.size() <= kLongestRefusal, "a refusal of %zu bytes", error.size());
}

void checkRunWords(std::string_view input) {
  fuzzing::startQuietConsoleOnce();
  std::string refusal;
  const std::optional<RunSettings> settings = readRunWords(input, refusal);
  FUZZ_CHECK(settings || !refusal.empty(), "neither settings nor a refusal");
  FUZZ_CHECK(refusal.size() <= kLongestRefusal, "a refusal of %zu bytes", refusal.size());
  const RunReading reading = readRun(input);
  FUZZ_CHECK(!reading.lines.empty(), "no reading");
  FUZZ_CHECK(readingLine(input, reading).size() <= kLongestRefusal + reading.lines[0].size(),
             "the words were echoed whole");
}

void checkPositions(std::string_view input) {
  // Positions of outside names (the bytes parted at each 0).
  std::vector<Position> positions;
  std::size_t start = 0;
  int number = 0;
  while (start <= input.size() && positions.size() < 64) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    Position position;
    position.name = std::string(input.substr(start, end - start));
    if (number % 2 == 1) position.frame = number;
    position.x = number * 7 - 3;
    position.y = number;
    position.width = position.height = number + 1;
    positions.push_back(position);
    ++number;
    start = end + 1;
  }
  const std::string tsv = positionsText(positions, false);
  std::size_t lines = 0;
  for (char c : tsv) {
    const auto byte = static_cast<unsigned char>(c);
    lines += c == '\n';
    FUZZ_CHECK(byte >= 0x20 ? byte < 0x7F : (c == '\t' || c == '\n'), "byte %02X in the text",
               byte);
  }
  FUZZ_CHECK(lines == positions.size() + 1, "%zu lines for %zu positions", lines, positions.size());
  // JSON: ASCII, every string closed, every escape one that JSON has.
  const std::string json = positionsText(positions, true);
  bool inString = false;
  std::size_t strings = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    FUZZ_CHECK(byte < 0x7F && (byte >= 0x20 || byte == '\n'), "byte %02X in the JSON", byte);
    if (!inString) {
      if (json[i] == '"') inString = true, ++strings;
      continue;
    }
    if (json[i] == '"') {
      inString = false;
    } else if (json[i] == '\\') {
      FUZZ_CHECK(i + 1 < json.size(), "an escape at the end");
      const char kind = json[++i];
      if (kind == 'u') {
        FUZZ_CHECK(i + 4 < json.size(), "a cut \\u escape");
        for (int k = 1; k <= 4; ++k) {
          FUZZ_CHECK(std::strchr("0123456789abcdefABCDEF", json[i + k]) != nullptr && json[i + k],
                     "a \\u escape of no hexadecimal digits");
        }
        i += 4;
      } else {
        FUZZ_CHECK(std::strchr("\"\\/bfnrt", kind) != nullptr && kind != '\0', "escape \\%c", kind);
      }
    }
  }
  FUZZ_CHECK(!inString, "a string left open");
  FUZZ_CHECK(strings >= positions.size(), "%zu strings for %zu names", strings, positions.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      checkSteamLibraries(input);
      break;
    case 1:
      checkPictureMark(input);
      break;
    case 2:
      checkNameFilter(input);
      break;
    case 3:
      checkPaintWords(input);
      break;
    case 4:
      checkRunWords(input);
      break;
    default:
      checkPositions(input);
      break;
  }
  return 0;
}
