#include "recolour/recolour_plan.h"

#include <cstddef>
#include <cstdint>

#include "recolour/coverage.h"
#include "services/numbers.h"

namespace huevox {
namespace {

// The byte of one colour code, or why it has none.
struct ColourByte {
  unsigned char byte = 0;
  ErrorCode failure = 0;
};

ColourByte byteOfCode(std::int16_t code) {
  if (const ErrorCode failure = charCodeError(code)) return {0, failure};
  return {static_cast<unsigned char>(code), 0};
}

ColourByte byteOfReal(float colour) {
  if (const ErrorCode failure = int16RoundingError(colour)) return {0, failure};
  return byteOfCode(roundToInt16(colour));
}

}  // namespace

bool takesNewColor(const RunSettings& settings, int base) {
  const CoverageRule* rule = findCoverage(settings.coverage);
  return rule != nullptr && ruleTakesNewColor(*rule, settings.reset, base);
}

RecolourPlan planFromSettings(const RunSettings& settings) {
  const ColourByte first =
      settings.camouflage ? byteOfReal(settings.secondaryColor) : byteOfCode(settings.color);
  const ColourByte second = settings.camouflage ? byteOfReal(settings.primaryColor) : first;
  RecolourPlan plan;
  const ColourByte turns[2] = {first, second};
  for (std::size_t turn = 0; turn < 2; ++turn) {
    plan.failure[turn] = turns[turn].failure;
    for (int base = 0; base < 256; ++base) {
      plan.bytes[turn][static_cast<std::size_t>(base)] =
          takesNewColor(settings, base) ? turns[turn].byte : static_cast<unsigned char>(base);
    }
  }
  return plan;
}

}  // namespace huevox
