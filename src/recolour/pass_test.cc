// Tests of the pass's check before the first write, as a table of cases.
#include "recolour/pass.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record_blocks.h"
#include "services/run_end.h"
#include "test_support.h"

namespace huevox {
namespace {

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
      {.what = "camouflage colours in range",
       .records = {{101, 5}, {102, 5}, {103, 5}},
       .camouflage = std::pair{2.5f, 9.0f}},
      {.what = "a primary colour whose turn never comes",
       .records = {{0, 5}, {101, 5}, {-1, 5}},
       .camouflage = std::pair{300.0f, 5.0f}},
      {.what = "a primary colour out of range at its turn",
       .records = {{101, 5}, {102, 5}},
       .camouflage = std::pair{300.0f, 5.0f},
       .failure = errors::kIllegalFunctionCall},
      {.what = "a secondary colour past 16 bits at the first pixel",
       .records = {{0, 5}, {101, 5}},
       .camouflage = std::pair{1.0f, 40000.0f},
       .failure = errors::kOverflow},
      {.what = "a colour fails before its record's misfit",
       .records = {{101, 5}, {300, 5}},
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
    const std::optional<RunEnded> end = testing::endOf([&] {
      checked = checkBeforeWriting(planFromSettings(settings), c.delta, pixels,
                                   StoredBytes(pixels.bits().span), nextBlock);
    });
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
  }
}

TEST(PassCheck, NotesTheByteOfEachRecordAtItsTurn) {
  PlayerSprite sprite;
  sprite.posts.push_back(SpritePost{0, 0, 100, 4});
  const SpritePixelSet pixels({sprite});
  RunSettings settings;
  settings.coverage = Coverage::Suit;
  settings.camouflage = true;
  settings.primaryColor = 10;
  settings.secondaryColor = 20;
  // Turns go to the records that name a pixel, whatever they get; the last
  // record to target a byte decides it.
  const std::vector<unsigned char> bytes =
      encode({{101, 113}, {0, 1}, {102, 113}, {103, 5}, {-4, 9}, {101, 113}, {104, 114}});
  // The file's bytes are their own offsets; the walk starts from those of
  // the set's span, from 99 on.
  std::vector<unsigned char> file(250);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<unsigned char>(i);
  const auto span = static_cast<std::ptrdiff_t>(pixels.bits().span);
  ASSERT_LE(99 + span, 250);
  const StoredBytes original(file.begin() + 99, file.begin() + 99 + span);
  StoredBytes expected = original;
  expected[1] = 10;  // offset 100: turn 0 (secondary), then turn 1 (primary)
  expected[2] = 10;
  expected[3] = 4;  // base 4 keeps itself under Suit
  expected[4] = 20;
  for (std::size_t split = 0; split <= 7; ++split) {
    SCOPED_TRACE(split);
    const WriteCheck checked = checkBeforeWriting(planFromSettings(settings), 0, pixels, original,
                                                  testing::twoBlocks(bytes, split));
    ASSERT_FALSE(checked.misfit.has_value());
    EXPECT_EQ(checked.records, 7u);
    EXPECT_EQ(checked.stored, expected);
  }
  applyStored(expected, std::span(file).subspan(99));
  EXPECT_EQ(std::vector<unsigned char>(file.begin() + 98, file.begin() + 106),
            (std::vector<unsigned char>{98, 99, 10, 10, 4, 20, 104, 105}));
}

// The write-back over several chunks: every byte of the target ends as the
// walk left it, also in a short last chunk and past a chunk it leaves alone.
TEST(PassWriteBack, PutsTheWalksBytesInEveryChunk) {
  std::vector<unsigned char> file(300, 1);
  StoredBytes stored(290, 1);
  stored[3] = 9;    // the first chunk
  stored[200] = 8;  // the fourth; the second and third stay as they are
  stored[289] = 7;  // the short last chunk
  applyStored(stored, std::span(file).subspan(5));
  std::vector<unsigned char> expected(300, 1);
  expected[8] = 9;
  expected[205] = 8;
  expected[294] = 7;
  EXPECT_EQ(file, expected);
  // A target shorter than the walk's bytes takes as many as it holds.
  std::vector<unsigned char> shorter(100, 0);
  applyStored(stored, std::span(shorter).subspan(0, 4));
  EXPECT_EQ(std::vector<unsigned char>(shorter.begin(), shorter.begin() + 5),
            (std::vector<unsigned char>{1, 1, 1, 9, 0}));
}

}  // namespace
}  // namespace huevox
