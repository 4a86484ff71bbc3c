// The number rules: text to number, rounding, single precision and the
// conversions between byte codes and one-character texts. Every failure ends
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
std::int32_t roundToInt32(double value,
                          const std::source_location& where = std::source_location::current());
float toSingle(double value, const std::source_location& where = std::source_location::current());
double int32ToReal(std::int32_t value);
std::string charFromCode(std::int16_t code,
                         const std::source_location& where = std::source_location::current());
// The tests of roundToInt16 and charFromCode, for a caller that works out
// beforehand what a conversion will give: the error that the conversion
// ends the run with, 0 when it succeeds.
ErrorCode int16RoundingError(double value);
ErrorCode charCodeError(std::int16_t code);
std::int16_t codeOfChar(std::string_view text,
                        const std::source_location& where = std::source_location::current());

}  // namespace huevox
