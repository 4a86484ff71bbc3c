// The shift read from an archive piece by piece, as the pass reads it again
// from the archive it has locked: the probe's walk of the directory.
#include "archive/probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_wad.h"

namespace huevox {
namespace {

using mapper::testing::TestWad;

std::optional<double> deltaOf(const std::vector<unsigned char>& file) {
  return findAnchorDelta(
      static_cast<std::int64_t>(file.size()),
      [&](std::int64_t offset, std::size_t count, std::vector<unsigned char>& bytes) {
        if (offset < 0 ||
            offset + static_cast<std::int64_t>(count) > static_cast<std::int64_t>(file.size())) {
          return false;
        }
        bytes.assign(file.begin() + offset,
                     file.begin() + offset + static_cast<std::int64_t>(count));
        return true;
      });
}

double deltaFor(std::int64_t offset) {
  return static_cast<double>(offset) - kReferenceAnchor;
}

void put32(std::vector<unsigned char>& file, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(AnchorDelta, TheProbesWalkOfTheDirectory) {
  TestWad wad(5);
  wad.add("PLAYPAL", std::vector<unsigned char>(768, 0));
  const std::int64_t anchor = wad.add("PLAYA1", {1, 2, 3});
  wad.add("PLAYA1B", {4});
  const std::vector<unsigned char> file = wad.build();
  EXPECT_EQ(deltaOf(file), deltaFor(anchor));

  // A later name that begins the same is not the anchor; an earlier one is.
  TestWad earlier;
  const std::int64_t first = earlier.add("PLAYA1C1", {9});
  earlier.add("PLAYA1", {1});
  EXPECT_EQ(deltaOf(earlier.build()), deltaFor(first));

  TestWad none;
  none.add("PLAYB1", {1});
  EXPECT_EQ(deltaOf(none.build()), std::nullopt);

  // More entries counted than the file holds: the walk stops at its end.
  std::vector<unsigned char> overcounted = file;
  put32(overcounted, 4, 1000);
  EXPECT_EQ(deltaOf(overcounted), deltaFor(anchor));
  // The anchor's entry, the last, cut after its name: the rest reads as
  // zeros. Cut inside its name, it is no longer found.
  TestWad last;
  const std::int64_t lastAnchor = last.add("PLAYA1", {1, 2});
  std::vector<unsigned char> cut = last.build();
  cut.resize(cut.size() - 2);
  EXPECT_EQ(deltaOf(cut), deltaFor(lastAnchor));
  cut.resize(cut.size() - 4);
  EXPECT_EQ(deltaOf(cut), std::nullopt);
  // A count of none or less, and an offset whose position wraps.
  std::vector<unsigned char> uncounted = file;
  put32(uncounted, 4, 0xFFFFFFFFu);
  EXPECT_EQ(deltaOf(uncounted), std::nullopt);
  std::vector<unsigned char> wrapped = file;
  put32(wrapped, 8, 0x7FFFFFFFu);
  EXPECT_EQ(deltaOf(wrapped), std::nullopt);
  EXPECT_EQ(deltaOf({}), std::nullopt);
}

TEST(AnchorDelta, FoundInADirectoryOfManyReads) {
  TestWad wad;
  for (int i = 0; i < 9000; ++i) wad.alias("STBAR", 12, 1);
  const std::int64_t anchor = wad.add("PLAYA1", {1});
  EXPECT_EQ(deltaOf(wad.build()), deltaFor(anchor));
}

}  // namespace
}  // namespace huevox
