#include "same_bytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace huevox::testing {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(SameBytes, EqualBuffersPass) {
  EXPECT_TRUE(SameBytes("a", "b", Bytes(1000, 7), Bytes(1000, 7)));
  EXPECT_TRUE(SameBytes("a", "b", std::string(), Bytes()));
}

TEST(SameBytes, ADifferenceNamesSizesCountAndTheFirstOffsets) {
  Bytes expected(100000, 0);
  Bytes actual = expected;
  for (std::size_t i = 500; i < 520; ++i) actual[i] = 0xAB;
  const ::testing::AssertionResult result = SameBytes("got", "want", actual, expected);
  ASSERT_FALSE(result);
  const std::string text = result.message();
  EXPECT_NE(text.find("got differs from want: 100000 elements, expected 100000; 20 of the "
                      "100000 common offsets differ"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  offset 500: 171, expected 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  offset 507: 171, expected 0\n  ... and 12 more"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("offset 508"), std::string::npos) << "only the first few";
}

TEST(SameBytes, ABufferCutShortFailsEvenWhereTheCommonPartAgrees) {
  const ::testing::AssertionResult result = SameBytes("a", "b", Bytes{1, 2}, Bytes{1, 2, 3});
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("2 elements, expected 3; 0 of the 2"),
            std::string::npos);
}

}  // namespace
}  // namespace huevox::testing
