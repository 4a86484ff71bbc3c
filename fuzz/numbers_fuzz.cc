// The number rules over arbitrary text and arbitrary doubles, each result
// compared with a slow model of the same rule written here from the rule
// itself: decimal text through strtod on a canonical string of the first 18
// significant digits, prefixed integers in 64-bit arithmetic, roundings by
// floor and the tie rule in long double, single precision by the hardware's
// own overflow flag.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "services/numbers.h"

using namespace huevox;
using huevox::fuzzing::endOf;

namespace {

// What a rule gave: a value, or the failure that ended the run.
struct Outcome {
  ErrorCode failure = 0;
  double value = 0.0;
};

Outcome failed(ErrorCode code) {
  return Outcome{code, 0.0};
}
Outcome gave(double value) {
  return Outcome{0, value};
}

template <typename Rule>
Outcome observe(Rule&& rule) {
  double value = 0.0;
  auto end = endOf([&] { value = static_cast<double>(rule()); });
  if (end) return failed(end->code);
  return gave(value);
}

bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;  // also tells 0 from -0
}

void expectSame(const Outcome& real, const Outcome& model, const char* rule,
                std::string_view input) {
  FUZZ_CHECK(real.failure == model.failure && sameDouble(real.value, model.value),
             "%s of %zu bytes: program %04X %.17g, model %04X %.17g", rule, input.size(),
             real.failure, real.value, model.failure, model.value);
}

bool isBlankAnywhere(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}
char raised(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

Outcome checkMark(char mark, bool pointOrExponent, double value, Outcome result) {
  if (mark == '%' && (pointOrExponent || value < -32768.0 || value > 32767.0)) {
    return failed(errors::kTypeMismatch);
  }
  if (mark == '&' && (pointOrExponent || value < -2147483648.0 || value > 2147483647.0)) {
    return failed(errors::kTypeMismatch);
  }
  return result;
}

Outcome modelPrefixed(std::string_view s) {
  std::size_t p = 0;
  int base = 8;
  if (p < s.size() && raised(s[p]) == 'H') {
    base = 16;
    ++p;
  } else if (p < s.size() && raised(s[p]) == 'O') {
    ++p;
  }
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  std::uint64_t v = 0;
  for (; p < s.size(); ++p) {
    const char c = raised(s[p]);
    int d = digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (d >= base) break;
    if (v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d) > 0xFFFFFFFFull) break;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  const char mark = p < s.size() ? s[p] : '\0';
  long long value = 0;
  if (v <= 0xFFFF && mark != '&') {
    value = v >= 0x8000 ? static_cast<long long>(v) - 0x10000 : static_cast<long long>(v);
  } else {
    value =
        v >= 0x80000000ull ? static_cast<long long>(v) - 0x100000000ll : static_cast<long long>(v);
  }
  if (negative) value = -value;
  return checkMark(mark, false, static_cast<double>(value), gave(static_cast<double>(value)));
}

Outcome modelTextToNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'))
    ++start;
  const std::string_view window = text.substr(start, 255);
  if (!window.empty() && window[0] == '&') return modelPrefixed(window.substr(1));

  // Inside a decimal number blanks do not count anywhere, and the mark is
  // the first character after the number that is not a blank: both hold
  // for the window with its blanks taken out.
  std::string s;
  for (char c : window) {
    if (!isBlankAnywhere(c)) s += c;
  }
  std::size_t p = 0;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  std::string whole, fraction;
  bool point = false;
  for (; p < s.size(); ++p) {
    if (digit(s[p])) {
      (point ? fraction : whole) += s[p];
    } else if (s[p] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool exponentWritten = false;
  long long exponent = 0;
  if (p < s.size() && (raised(s[p]) == 'E' || raised(s[p]) == 'D')) {
    exponentWritten = true;
    ++p;
    bool negativeExponent = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negativeExponent = s[p++] == '-';
    for (; p < s.size() && digit(s[p]); ++p) {
      exponent = exponent * 10 + (s[p] - '0');
      if (exponent > 32767) exponent = 32767;
    }
    if (negativeExponent) exponent = -exponent;
  }
  const char mark = p < s.size() ? s[p] : '\0';

  // value = digits x 10^(exponent - fraction digits); the first 18
  // significant digits, the rest only for the magnitude.
  std::string digits = whole + fraction;
  long long scale = exponent - static_cast<long long>(fraction.size());
  const std::size_t firstSignificant = digits.find_first_not_of('0');
  double value = 0.0;
  if (firstSignificant != std::string::npos) {
    digits.erase(0, firstSignificant);
    if (digits.size() > 18) {
      scale += static_cast<long long>(digits.size() - 18);
      digits.resize(18);
    }
    const std::string canonical = digits + "e" + std::to_string(scale);
    value = std::strtod(canonical.c_str(), nullptr);
    if (std::isinf(value)) return failed(errors::kOverflow);
    if (negative) value = -value;
  }
  if (value == 0.0) value = 0.0;  // no negative zero
  return checkMark(mark, point || exponentWritten, value, gave(value));
}

// Round to nearest, a tie to the even neighbour, then the range.
Outcome modelRound(double x, long double low, long double high) {
  if (std::isnan(x) || std::isinf(x)) return failed(errors::kOverflow);
  const long double v = x;
  const long double below = floorl(v);
  const long double rest = v - below;  // exact: 0 <= rest < 1
  long double r = below;
  if (rest > 0.5L || (rest == 0.5L && fmodl(below, 2.0L) != 0.0L)) r = below + 1.0L;
  if (r < low || r > high) return failed(errors::kOverflow);
  return gave(static_cast<double>(static_cast<long long>(r)));  // an integer: no -0
}

Outcome modelFloor(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return gave(x);  // 2^52: already whole
  const auto truncated = static_cast<long long>(x);
  long long f = truncated;
  if (static_cast<double>(truncated) > x) --f;
  double result = static_cast<double>(f);
  if (result == 0.0 && std::signbit(x)) result = -0.0;  // floor keeps the sign of zero
  return gave(result);
}

Outcome modelSingle(double x) {
  if (std::isnan(x)) return failed(errors::kOverflow);
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile double in = x;
  volatile float out = static_cast<float>(in);
  if (std::fetestexcept(FE_OVERFLOW) || std::isinf(out)) return failed(errors::kOverflow);
  return gave(static_cast<double>(out));
}

void checkRealRules(double x, std::string_view input) {
  expectSame(observe([&] { return roundToInt16(x); }), modelRound(x, -32768.0L, 32767.0L),
             "roundToInt16", input);
  expectSame(observe([&] { return floorToWhole(x); }), modelFloor(x), "floorToWhole", input);
  expectSame(observe([&] { return toSingle(x); }), modelSingle(x), "toSingle", input);
  // The questionnaire's path: round down, then to a 16-bit integer.
  const double down = floorToWhole(x);
  expectSame(observe([&] { return roundToInt16(down); }), modelRound(down, -32768.0L, 32767.0L),
             "roundToInt16 after floorToWhole", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  huevox::fuzzing::startQuietConsoleOnce();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const Outcome read = observe([&] { return textToNumber(text); });
  expectSame(read, modelTextToNumber(text), "textToNumber", text);
  if (read.failure == 0) checkRealRules(read.value, text);

  // The same rules on any double, NaN and infinities included.
  if (size >= 8) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    checkRealRules(raw, text);
  }

  // Byte codes.
  if (size >= 2) {
    std::int16_t code;
    std::memcpy(&code, data, sizeof code);
    std::string got;
    auto end = endOf([&] { got = charFromCode(code); });
    if (code >= 0 && code <= 255) {
      FUZZ_CHECK(!end && got.size() == 1 && static_cast<unsigned char>(got[0]) == code);
    } else {
      FUZZ_CHECK(end && end->code == errors::kIllegalFunctionCall, "code %d", code);
    }
  }
  return 0;
}
