// The coverages: one row each, read by everything that names a coverage or
// applies one (the command line's letters, its help, the questionnaire's
// menu, the pass's decision, the benchmark, huevox2-map's summary). A new
// coverage is a value of `Coverage` and a row here.
#pragma once

#include <array>
#include <limits>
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
