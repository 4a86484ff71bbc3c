// Text operations on byte strings: positions are 1-based, 0 means "not
// found", and a blank is the byte 20h alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace huevox {

// Letters "a" to "z" raised to capitals (upperCaseLetter of platform/files.h, the
// letter-case rule of names and texts alike); no other byte changes.
std::string toUpper(std::string_view text);
// Letters "A" to "Z" lowered; no other byte changes.
std::string toLower(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);
std::string leftPart(std::string_view text, int count,
                     const std::source_location& where = std::source_location::current());
std::string rightPart(std::string_view text, int count,
                      const std::source_location& where = std::source_location::current());
std::string midPart(std::string_view text, int start, int count,
                    const std::source_location& where = std::source_location::current());
std::int16_t findText(int start, std::string_view text, std::string_view pattern,
                      const std::source_location& where = std::source_location::current());
std::int16_t findText(std::string_view text, std::string_view pattern);
std::int16_t textLength(std::string_view text);
bool textEquals(std::string_view a, std::string_view b);

// Whether `name` ends in `ending` (".wad", ".png") in any letter case.
bool endsInIgnoringCase(std::string_view name, std::string_view ending);

// `word` in single quotes, as a refusal names what it refuses. A word of
// more than kLongestQuotedWord bytes is cut there (not inside a UTF-8
// character), with its length said: 'ffffffff...' (100000 bytes), so that
// a refusal stays a line that can be read.
inline constexpr std::size_t kLongestQuotedWord = 40;
std::string quotedWord(std::string_view word);

// A command for the user to type as it stands: `words` parted by blanks,
// each quoted where the system's shell needs it to arrive whole
// (platform::shellWord), never the whole command in quotes.
std::string typedCommandLine(const std::vector<std::string>& words);

// huevox2 run with `words` after its name, typed: each blank-parted word
// as an argument, or where the blanks themselves matter to huevox2 (two
// together, one at either end) the words as one argument, which huevox2
// reads back as the same text.
std::string typedHuevox2Command(const std::string& words);

}  // namespace huevox
