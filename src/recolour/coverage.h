// The coverages: one row each, read by everything that names a coverage or
// applies one (the command line's letters, its help, the questionnaire's
// menu, the pass's decision, the benchmark, huevox2-map's summary). A new
// coverage is a value of `Coverage` and a row here, with a letter that
// `coverageLetterFault` allows.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "recolour/run_settings.h"

namespace huevox {

struct CoverageRule {
  Coverage value;
  // The command line's letter and the menu's key.
  char letter;
  // The help's word, shown with its first letter (the `letter`) in brackets.
  std::string_view name;
  // The menu's words: "Press A for <menuWords> coverage".
  std::string_view menuWords;
  // Base indexes `low` to `high` (inclusive) take the new colour when
  // `recolourInside`, every other index when not.
  int low;
  int high;
  bool recolourInside;
  // Whether a reset puts every index back (the reset is chosen with this
  // coverage only).
  bool honoursReset;
  // huevox2-map's name for the range in its summary; empty for none.
  std::string_view rangeWord;
  // The colour form's coverage for a word that is no coverage letter.
  bool colourFormDefault;
};

// In the order in which the command line's camouflage form searches for
// the letters: a later letter found outranks an earlier one.
inline constexpr auto kCoverages = std::to_array<CoverageRule>({
    {Coverage::All, 'A', "All", "enture body", std::numeric_limits<int>::min(),
     std::numeric_limits<int>::max(), true, true, "", false},
    {Coverage::Partial, 'P', "Partial", "partial (legs and arms and head)", 110, 130, false, false,
     "partial-kept", false},
    {Coverage::Suit, 'S', "Suit", "suit", 112, 127, true, false, "suit", true},
});

// The letters that already mean something in a run's words, which a coverage
// may therefore not take. The camouflage form takes a coverage letter found
// anywhere in its text, inside its colours too, so such a letter would turn
// old command lines into the new coverage (`C A 10 &HFFFF` would be
// coverage H); the colour form would read "10 E" as that coverage instead of
// the suit.
// The number syntax of the colours (services/numbers.cc): the "&H" and "&O"
// prefixes, the hexadecimal digits, and the E and D of an exponent.
inline constexpr std::string_view kNumberLetters = "ABCDEFHO";
// The first letters of the command line's other forms (settings/
// command_line.cc): R the reset, C the camouflage, which the camouflage
// search always finds as well.
inline constexpr std::string_view kFormLetters = "CR";

enum class LetterFault {
  None,
  // Not a capital "A" to "Z": the command line is read in capitals, and
  // digits and signs are number syntax.
  NotCapital,
  InNumbers,
  OfAnotherForm,
  // Another row has it already.
  Repeated,
};

// What keeps row `row` of `rows` from its letter, `LetterFault::None` when
// nothing does. The first row's "A", a hexadecimal digit, is the one number
// letter allowed, and only there: it is a coverage that the old command
// lines were written against, the search takes it first so that any other
// letter found outranks it, and it is the coverage that a run starts with
// (`RunSettings`), so a digit A inside a colour (`C 10 &HA`) leaves the
// coverage as it would be without it.
constexpr LetterFault coverageLetterFault(std::span<const CoverageRule> rows, std::size_t row) {
  const char letter = rows[row].letter;
  if (letter < 'A' || letter > 'Z') return LetterFault::NotCapital;
  for (std::size_t other = 0; other < row; ++other) {
    if (rows[other].letter == letter) return LetterFault::Repeated;
  }
  if (kFormLetters.find(letter) != std::string_view::npos) return LetterFault::OfAnotherForm;
  const bool startingA = row == 0 && letter == 'A' && rows[row].value == RunSettings{}.coverage;
  if (kNumberLetters.find(letter) != std::string_view::npos && !startingA) {
    return LetterFault::InNumbers;
  }
  return LetterFault::None;
}

// The row of `value`; nullptr for a value without one.
constexpr const CoverageRule* findCoverage(Coverage value) {
  for (const CoverageRule& rule : kCoverages) {
    if (rule.value == value) return &rule;
  }
  return nullptr;
}

// The row whose letter is `letter` (a capital); nullptr for none.
constexpr const CoverageRule* coverageOfLetter(char letter) {
  for (const CoverageRule& rule : kCoverages) {
    if (rule.letter == letter) return &rule;
  }
  return nullptr;
}

// The rows' letters in the table's order, `separator` between them and
// `last` before the last one: "A|P|S" ("|", "|"), "A, P or S" (", ",
// " or "). With `choosingOnly`, only the letters that choose in the colour
// form, which takes the `colourFormDefault` row without one ("A or P").
inline std::string coverageLetters(std::string_view separator, std::string_view last,
                                   bool choosingOnly = false) {
  std::string letters;
  std::size_t count = 0;
  for (const CoverageRule& rule : kCoverages)
    count += choosingOnly && rule.colourFormDefault ? 0 : 1;
  std::size_t at = 0;
  for (const CoverageRule& rule : kCoverages) {
    if (choosingOnly && rule.colourFormDefault) continue;
    if (at > 0) letters += at + 1 == count ? last : separator;
    letters += rule.letter;
    ++at;
  }
  return letters;
}

// Whether `base` lies in the row's range.
constexpr bool inCoverageRange(const CoverageRule& rule, int base) {
  return base >= rule.low && base <= rule.high;
}

// Whether, under `rule`, base index `base` takes the new colour.
constexpr bool ruleTakesNewColor(const CoverageRule& rule, bool reset, int base) {
  if (reset && rule.honoursReset) return false;
  return inCoverageRange(rule, base) == rule.recolourInside;
}

}  // namespace huevox
