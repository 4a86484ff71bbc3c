// Tests of the pass's decision (which base indexes take the new colour) and
// of its check before the first write, each as a table of cases.
#include "recolour/pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "recolour/coverage.h"
#include "record_blocks.h"
#include "services/run_end.h"
#include "test_support.h"

namespace huevox {
namespace {

struct DecisionCase {
  Coverage coverage;
  bool reset;
  bool camouflage;
  int base;
  bool takesNew;
};

TEST(PassDecision, TableOfCoveragesAndBorders) {
  const DecisionCase cases[] = {
      {Coverage::All, true, false, 0, false},        {Coverage::All, true, false, 120, false},
      {Coverage::All, true, true, 254, false},       {Coverage::All, false, false, 0, true},
      {Coverage::All, false, false, 254, true},      {Coverage::All, false, true, 120, true},
      {Coverage::Partial, false, false, 0, true},    {Coverage::Partial, false, false, 109, true},
      {Coverage::Partial, false, false, 110, false}, {Coverage::Partial, false, true, 120, false},
      {Coverage::Partial, false, false, 130, false}, {Coverage::Partial, false, false, 131, true},
      {Coverage::Partial, true, false, 109, true},   {Coverage::Partial, false, false, 254, true},
      {Coverage::Suit, false, false, 0, false},      {Coverage::Suit, false, false, 111, false},
      {Coverage::Suit, false, false, 112, true},     {Coverage::Suit, false, true, 120, true},
      {Coverage::Suit, false, false, 127, true},     {Coverage::Suit, false, false, 128, false},
      {Coverage::Suit, true, false, 115, true},      {Coverage::Suit, false, false, 254, false},
  };
  for (const DecisionCase& c : cases) {
    RunSettings settings;
    settings.coverage = c.coverage;
    settings.reset = c.reset;
    settings.camouflage = c.camouflage;
    EXPECT_EQ(takesNewColor(settings, c.base), c.takesNew)
        << "coverage " << static_cast<int>(c.coverage) << ", reset " << c.reset << ", base "
        << c.base;
  }
}

TEST(PassDecision, RangesHoldTheirNumberOfIndexes) {
  // Over the base indexes a record can hold (0 to 254).
  const struct {
    Coverage coverage;
    int recoloured;
  } cases[] = {{Coverage::All, 255}, {Coverage::Partial, 255 - 21}, {Coverage::Suit, 16}};
  for (const auto& c : cases) {
    RunSettings settings;
    settings.coverage = c.coverage;
    int recoloured = 0;
    for (int base = 0; base < 255; ++base) recoloured += takesNewColor(settings, base) ? 1 : 0;
    EXPECT_EQ(recoloured, c.recoloured) << static_cast<int>(c.coverage);
  }
}

TEST(PassDecision, EveryCoverageHasOneRowAndALetter) {
  for (const Coverage value : {Coverage::All, Coverage::Partial, Coverage::Suit}) {
    const CoverageRule* rule = findCoverage(value);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(coverageOfLetter(rule->letter), rule);
    EXPECT_EQ(rule->name.substr(0, 1), std::string(1, rule->letter));
  }
  EXPECT_EQ(coverageOfLetter('X'), nullptr);
  RunSettings unknown;
  unknown.coverage = static_cast<Coverage>(7);
  EXPECT_FALSE(takesNewColor(unknown, 120));
}

// The check over the posts of one sprite: pixels at file offsets 100 to
// 103, so the set holds 99 to 104 (the padding bytes beside the run).
struct Record {
  std::int32_t position;
  unsigned char storedColor;
};

std::vector<unsigned char> encode(const std::vector<Record>& records) {
  std::vector<unsigned char> bytes;
  for (const Record& r : records) {
    const auto value = static_cast<std::uint32_t>(r.position);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
    bytes.push_back(r.storedColor);
  }
  return bytes;
}

struct CheckCase {
  std::string what{};
  std::vector<Record> records{};
  std::int64_t delta = 0;
  std::int16_t color = 4;
  std::optional<std::pair<float, float>> camouflage{};  // primary, secondary
  std::size_t split = 0;                                // records in the first block; 0: one block
  ErrorCode failure = 0;
  std::optional<MapMisfit> misfit{};
  unsigned char primaryByte = 0, secondaryByte = 0;
};

TEST(PassCheck, TableOfMaps) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const CheckCase cases[] = {
      {.what = "an empty map"},
      {.what = "every record on a pixel", .records = {{101, 5}, {104, 6}}},
      {.what = "the padding bytes beside a run", .records = {{100, 5}, {105, 6}}},
      {.what = "records naming no pixel pass, colour 0 or not",
       .records = {{0, 0}, {-5, 0}, {-1, 9}, {101, 5}}},
      {.what = "a byte after the padding",
       .records = {{101, 5}, {106, 5}},
       .misfit = MapMisfit{2, 106}},
      {.what = "a byte before the padding", .records = {{99, 5}}, .misfit = MapMisfit{1, 99}},
      {.what = "the shift moves the records", .records = {{1, 5}, {5, 5}}, .delta = 100},
      {.what = "the shift moves a record off",
       .records = {{7, 5}},
       .delta = 100,
       .misfit = MapMisfit{1, 107}},
      {.what = "the misfit's number counts over blocks",
       .records = {{101, 5}, {102, 5}, {103, 5}, {200, 5}},
       .split = 2,
       .misfit = MapMisfit{4, 200}},
      {.what = "colour 0 at a pixel",
       .records = {{101, 5}, {102, 0}},
       .failure = errors::kIllegalFunctionCall},
      {.what = "a target past 32 bits",
       .records = {{kMax, 5}},
       .delta = 1,
       .failure = errors::kOverflow},
      {.what = "the overflow before colour 0",
       .records = {{kMax, 0}},
       .delta = 1,
       .failure = errors::kOverflow},
      {.what = "a target below 1",
       .records = {{101, 5}},
       .delta = -200,
       .failure = errors::kBadRecordNumber},
      {.what = "colour 256 at the first pixel",
       .records = {{0, 1}, {101, 5}},
       .color = 256,
       .failure = errors::kIllegalFunctionCall},
      {.what = "colour 256 with no pixel record", .records = {{0, 1}, {-3, 7}}, .color = 256},
      {.what = "a failure before a misfit",
       .records = {{101, 0}, {300, 5}},
       .failure = errors::kIllegalFunctionCall},
      {.what = "a misfit before a failure",
       .records = {{300, 5}, {101, 0}},
       .misfit = MapMisfit{1, 300}},
      {.what = "camouflage bytes from their first turns",
       .records = {{101, 5}, {102, 5}, {103, 5}},
       .camouflage = std::pair{2.5f, 9.0f},
       .primaryByte = 2,
       .secondaryByte = 9},
      {.what = "a primary colour whose turn never comes",
       .records = {{101, 5}},
       .camouflage = std::pair{300.0f, 5.0f},
       .secondaryByte = 5},
      {.what = "a primary colour out of range at its turn",
       .records = {{101, 5}, {102, 5}},
       .camouflage = std::pair{300.0f, 5.0f},
       .failure = errors::kIllegalFunctionCall},
  };
  PlayerSprite sprite;
  sprite.posts.push_back(SpritePost{0, 0, 100, 4});
  const SpritePixelSet pixels({sprite});
  testing::CapturedConsole console;
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunSettings settings;
    settings.color = c.color;
    if (c.camouflage) {
      settings.camouflage = true;
      settings.primaryColor = c.camouflage->first;
      settings.secondaryColor = c.camouflage->second;
    }
    const std::vector<unsigned char> bytes = encode(c.records);
    const auto nextBlock = testing::twoBlocks(bytes, c.split);
    WriteCheck checked;
    const std::optional<RunEnded> end =
        testing::endOf([&] { checked = checkBeforeWriting(settings, c.delta, pixels, nextBlock); });
    if (c.failure != 0) {
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->status, ExitStatus::Fatal);
      EXPECT_EQ(end->code, c.failure);
      continue;
    }
    ASSERT_FALSE(end.has_value()) << "ended with " << end->code;
    ASSERT_EQ(checked.misfit.has_value(), c.misfit.has_value());
    if (c.misfit) {
      EXPECT_EQ(checked.misfit->record, c.misfit->record);
      EXPECT_EQ(checked.misfit->target, c.misfit->target);
    }
    if (c.camouflage) {
      EXPECT_EQ(checked.primaryByte, c.primaryByte);
      EXPECT_EQ(checked.secondaryByte, c.secondaryByte);
    }
  }
}

}  // namespace
}  // namespace huevox
