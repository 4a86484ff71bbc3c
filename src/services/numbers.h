// The number rules: text to number, rounding, single precision and the
// conversion of a byte code to a one-character text. Every failure ends
// the run through the fatal error report; `where` names the caller.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "services/run_end.h"

namespace huevox {

double textToNumber(std::string_view text,
                    const std::source_location& where = std::source_location::current());
double floorToWhole(double value);
std::int16_t roundToInt16(double value,
                          const std::source_location& where = std::source_location::current());
float toSingle(double value, const std::source_location& where = std::source_location::current());
std::string charFromCode(std::int16_t code,
                         const std::source_location& where = std::source_location::current());
// The tests of roundToInt16 and charFromCode, for a caller that works out
// beforehand what a conversion will give: the error that the conversion
// ends the run with, 0 when it succeeds.
ErrorCode int16RoundingError(double value);
ErrorCode charCodeError(std::int16_t code);

}  // namespace huevox
