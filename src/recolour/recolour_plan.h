// The recolouring plan: what every record that names a pixel gets, worked
// out once before the map is read. The pass, huevox2-map's --as and the
// benchmark store bytes from it and decide nothing of their own, so a
// change of the rule (a coverage's range, a new way of choosing colours) is
// a change of the plan's builder only.
#pragma once

#include <array>

#include "recolour/run_settings.h"
#include "services/run_end.h"

namespace huevox {

// The plan itself says nothing of how its colours were chosen: the run's
// settings build one (`planFromSettings`), and any other way of choosing
// colours may build another, as long as it fills the same fields.
//
// Records that name a pixel take turns in file order: the first such record
// takes turn 0, the next turn 1, the next turn 0 again, and so on, whether
// the byte it gets is a new colour or not. A plan with one colour has the
// same table for both turns.
struct RecolourPlan {
  // bytes[turn][base]: the byte that a record of base index `base` (its
  // stored colour minus 1) gets at that turn.
  std::array<std::array<unsigned char, 256>, 2> bytes{};
  // failure[turn]: 0, or the error that ends the run at the first record
  // that takes the turn, before that record is written (a colour that does
  // not make a byte). A turn that never comes never fails.
  std::array<ErrorCode, 2> failure{};
};

// The plan of a huevox2 run with `settings`: a base index that the coverage
// recolours (`takesNewColor`) gets the colour of its turn, every other one
// itself. Camouflage gives turn 0 the secondary colour and turn 1 the
// primary, each rounded to a 16-bit integer; a single colour serves both
// turns. A colour that does not round into 16 bits fails with "Overflow",
// one outside 0 to 255 with "Illegal function call".
RecolourPlan planFromSettings(const RunSettings& settings);

// Whether base index `base` gets the new colour (true) or its own (false).
bool takesNewColor(const RunSettings& settings, int base);

}  // namespace huevox
