// The anchor's rule: which directory entry is "PLAYA1", and the shift.
#include "archive/anchor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "test_wad.h"

namespace huevox {
namespace {

using mapper::testing::TestWad;

TEST(Anchor, TheFirstEntryWhoseNameBeginsPlaya1) {
  TestWad wad;
  wad.add("PLAYB1", {4});
  const auto anchor = wad.add("PLAYA1XY", {0});
  wad.add("PLAYA1", {4});
  EXPECT_EQ(findAnchorOffset(readDirectory(wad.build())), anchor);
  TestWad lower;
  lower.add("playa1", {0});
  EXPECT_EQ(findAnchorOffset(readDirectory(lower.build())), std::nullopt);

  // Names as the directory holds them (padded) and as read (unpadded).
  EXPECT_TRUE(namesAnchor(std::string_view("PLAYA1\0\0", 8)));
  EXPECT_TRUE(namesAnchor("PLAYA1"));
  EXPECT_FALSE(namesAnchor("PLAYA"));
  EXPECT_FALSE(namesAnchor(std::string_view("PLAY\0A1\0", 8)));
}

TEST(Anchor, TheShiftIsCountedFromTheReferenceArchive) {
  EXPECT_EQ(anchorDelta(5699524), 0);
  EXPECT_EQ(anchorDelta(5699525), 1);
  EXPECT_EQ(anchorDelta(0), -5699524);
}

}  // namespace
}  // namespace huevox
