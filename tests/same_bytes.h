// A comparison of large buffers for the unit tests (whole archives, frames,
// pictures' pixels): where two differ it reports their sizes, how many
// elements differ and the first few offsets with both values, never the
// whole content.
//
//   EXPECT_PRED_FORMAT2(testing::SameBytes, readFile("doom.wad"), expected);
#pragma once

#include <algorithm>
#include <cstddef>
#include <sstream>

#include <gtest/gtest.h>

namespace huevox::testing {

// How many differing offsets a report names.
inline constexpr std::size_t kDifferencesShown = 8;

// Any two indexable sequences of integers (bytes, chars, palette indexes).
template <typename Actual, typename Expected>
::testing::AssertionResult SameBytes(const char* actualText, const char* expectedText,
                                     const Actual& actual, const Expected& expected) {
  const std::size_t common = std::min<std::size_t>(actual.size(), expected.size());
  std::size_t differing = 0;
  std::ostringstream shown;
  for (std::size_t i = 0; i < common; ++i) {
    const long long a = static_cast<long long>(actual[i]);
    const long long e = static_cast<long long>(expected[i]);
    if (a == e) continue;
    if (differing++ < kDifferencesShown) {
      shown << "\n  offset " << i << ": " << a << ", expected " << e;
    }
  }
  if (differing == 0 && actual.size() == expected.size()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << actualText << " differs from " << expectedText << ": " << actual.size()
         << " elements, expected " << expected.size() << "; " << differing << " of the " << common
         << " common offsets differ" << shown.str();
  if (differing > kDifferencesShown)
    result << "\n  ... and " << differing - kDifferencesShown << " more";
  return result;
}

}  // namespace huevox::testing
