// The number rules. Text to number reads the old BASIC number syntax (blanks
// anywhere inside a decimal number, "&H"/"&O" prefixes, E or D exponents,
// type marks) and leaves the decimal-to-binary step to std::from_chars, which
// rounds correctly; the rest are the roundings with their range failures.
#include "services/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "services/run_end.h"
#include "services/text.h"

namespace huevox {

namespace {

// Only this many characters, counted from the first one after the leading
// blanks, take part in a number; the rest of the text is never looked at.
constexpr std::size_t kLookLimit = 255;

// Digits beyond these count only for the magnitude of the value.
constexpr int kSignificantDigits = 18;

// An exponent is held at this magnitude, so that a long run of exponent
// digits cannot overflow while the value is still being read.
constexpr int kExponentLimit = 32767;

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Inside a decimal number a carriage return is skipped as well.
bool isInnerBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the text left to right; `next` skips the blanks of a decimal number.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;

  bool atEnd() const { return pos >= text.size(); }
  // The next character that is not a blank inside a decimal number, or 0
  // at the end (a NUL byte cannot start or continue a number either).
  char next() {
    while (pos < text.size() && isInnerBlank(text[pos])) ++pos;
    return pos < text.size() ? text[pos] : '\0';
  }
  char here() const { return pos < text.size() ? text[pos] : '\0'; }
};

// What the number was written as, for the type marks.
struct Written {
  double value = 0.0;
  bool hasPointOrExponent = false;
};

// Checks the type mark, if `mark` is one, against what was written.
void checkTypeMark(char mark, const Written& number, const std::source_location& where) {
  switch (mark) {
    case '%':
      if (number.hasPointOrExponent || number.value < -32768.0 || number.value > 32767.0) {
        fatalError(errors::kTypeMismatch, where);
      }
      return;
    case '&':
      if (number.hasPointOrExponent || number.value < -2147483648.0 ||
          number.value > 2147483647.0) {
        fatalError(errors::kTypeMismatch, where);
      }
      return;
    default:
      // "!" and "#" accept any value; other characters are not marks.
      return;
  }
}

// Converts 0.<digits> x 10^scale to the nearest double. `digits` holds at
// most 18 significant digits, the first not 0.
double decimalValue(const std::string& digits, int scale, bool negative,
                    const std::source_location& where) {
  if (digits.empty()) return 0.0;
  std::string canonical = "0." + digits + "e" + std::to_string(scale);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // from_chars reports both ends of the range alike; the scale tells them
    // apart. Below the smallest denormal the value is 0, without failure.
    if (scale > 0) fatalError(errors::kOverflow, where);
    return 0.0;
  }
  return negative ? -value : value;
}

double readDecimal(Reader& in, const std::source_location& where) {
  bool negative = false;
  char c = in.next();
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++in.pos;
    c = in.next();
  }

  // The value is 0.<digits> x 10^(pointScale + exponent).
  std::string digits;
  int pointScale = 0;
  bool seenPoint = false;
  Written written;
  for (;; ++in.pos, c = in.next()) {
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      written.hasPointOrExponent = true;
      continue;
    }
    if (!isDigit(c)) break;
    if (digits.empty() && c == '0') {
      // Leading zeros are not significant, but after the point they move it.
      if (seenPoint) --pointScale;
      continue;
    }
    if (static_cast<int>(digits.size()) < kSignificantDigits) digits.push_back(c);
    if (!seenPoint) ++pointScale;
  }

  int exponent = 0;
  if (platform::upperCaseLetter(c) == 'E' || platform::upperCaseLetter(c) == 'D') {
    written.hasPointOrExponent = true;
    ++in.pos;
    c = in.next();
    bool negativeExponent = false;
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      ++in.pos;
      c = in.next();
    }
    for (; isDigit(c); ++in.pos, c = in.next()) {
      exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
    }
    if (negativeExponent) exponent = -exponent;
  }

  written.value = decimalValue(digits, pointScale + exponent, negative, where);
  checkTypeMark(c, written, where);
  return written.value;
}

// "&H..." hexadecimal, "&O..." or "&..." octal; `in` stands after the "&".
double readPrefixed(Reader& in, const std::source_location& where) {
  unsigned base = 8;
  const char kind = platform::upperCaseLetter(in.here());
  if (kind == 'H' || kind == 'O') {
    base = kind == 'H' ? 16 : 8;
    ++in.pos;
  }
  bool negative = false;
  if (in.here() == '+' || in.here() == '-') {
    negative = in.here() == '-';
    ++in.pos;
  }

  std::uint32_t digits = 0;
  for (; !in.atEnd(); ++in.pos) {
    const char c = platform::upperCaseLetter(in.here());
    unsigned digit = 0;
    if (isDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    // A digit that would carry the value past 32 bits ends the number.
    if (digits > (std::numeric_limits<std::uint32_t>::max() - digit) / base) break;
    digits = digits * base + digit;
  }

  // Values that fit in 16 bits read as a 16-bit integer, so "&HFFFF" is -1;
  // the "&" mark asks for the 32-bit reading instead.
  const char mark = in.here();
  double value = 0.0;
  if ((digits >> 16) == 0 && mark != '&') {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(digits));
  } else {
    value = static_cast<std::int32_t>(digits);
  }
  if (negative) value = -value;
  checkTypeMark(mark, Written{value, false}, where);
  return value;
}

}  // namespace

double textToNumber(std::string_view text, const std::source_location& where) {
  std::size_t start = 0;
  while (start < text.size() && isLeadingBlank(text[start])) ++start;
  Reader in{text.substr(start, kLookLimit)};
  double value = 0.0;
  if (in.here() == '&') {
    ++in.pos;
    value = readPrefixed(in, where);
  } else {
    value = readDecimal(in, where);
  }
  // "-0", "&-0" and a negative underflow give 0, not a negative zero.
  return value == 0.0 ? 0.0 : value;
}

double floorToWhole(double value) {
  return std::floor(value);
}

namespace {

// Round to nearest, a tie to the even neighbour; NaN and results outside
// [low, high] are the failure "Overflow".
ErrorCode roundingError(double value, double low, double high) {
  const double rounded = std::nearbyint(value);
  return rounded >= low && rounded <= high ? 0 : errors::kOverflow;
}

}  // namespace

ErrorCode int16RoundingError(double value) {
  return roundingError(value, -32768.0, 32767.0);
}

std::int16_t roundToInt16(double value, const std::source_location& where) {
  if (const ErrorCode error = int16RoundingError(value)) fatalError(error, where);
  return static_cast<std::int16_t>(std::nearbyint(value));
}

float toSingle(double value, const std::source_location& where) {
  // The largest single plus half its last place: from here on the nearest
  // single is infinity (the tie goes to the even neighbour, which is it).
  constexpr double kFirstOverflow = 0x1.ffffffp127;
  if (std::isnan(value) || std::fabs(value) >= kFirstOverflow) {
    fatalError(errors::kOverflow, where);
  }
  return static_cast<float>(value);
}

ErrorCode charCodeError(std::int16_t code) {
  return code < 0 || code > 255 ? errors::kIllegalFunctionCall : 0;
}

std::string charFromCode(std::int16_t code, const std::source_location& where) {
  if (const ErrorCode error = charCodeError(code)) fatalError(error, where);
  return std::string(1, static_cast<char>(code));
}

}  // namespace huevox
