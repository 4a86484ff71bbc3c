#include "mapper/paint/as_run.h"

#include <gtest/gtest.h>

#include "mapper/engine/demo_wad.h"
#include "mapper/maps/pixel_map_maker.h"
#include "recolour/pixel_map.h"
#include "test_support.h"

namespace huevox::mapper {
namespace {

TEST(AsRun, WordsAreReadAsHuevox2ReadsItsCommandTail) {
  struct Case {
    const char* words;
    bool reset, camouflage;
    Coverage coverage;
    int color;
    float primary, secondary;
  };
  const Case cases[] = {
      {"r", true, false, Coverage::All, 4, 0, 0},
      {"  c s 176 200", false, true, Coverage::Suit, 4, 176, 200},
      {"C 10 20", false, true, Coverage::All, 4, 3, 0},  // two blanks: the colours stay
      {"C S 1 2 3", false, true, Coverage::Suit, 4, 1, 23},
      {"112", false, false, Coverage::Suit, 112, 0, 0},
      {"112 a", false, false, Coverage::All, 112, 0, 0},
      {"12.5 P", false, false, Coverage::Partial, 12, 0, 0},
      {"300", false, false, Coverage::Suit, 300, 0, 0},  // refused by the pass, not here
  };
  for (const Case& c : cases) {
    std::string refusal;
    const std::optional<RunSettings> s = readRunWords(c.words, refusal);
    ASSERT_TRUE(s) << c.words << ": " << refusal;
    EXPECT_EQ(s->reset, c.reset) << c.words;
    EXPECT_EQ(s->camouflage, c.camouflage) << c.words;
    EXPECT_EQ(s->coverage, c.coverage) << c.words;
    EXPECT_EQ(s->color, c.color) << c.words;
    EXPECT_EQ(s->primaryColor, c.primary) << c.words;
    EXPECT_EQ(s->secondaryColor, c.secondary) << c.words;
  }
}

// The settings and the pass report on the console as they end a run; in a
// test binary it may hold another test's output, so each refusal test gets
// one of its own.
TEST(AsRun, WordsHuevox2RefusesAreRefusedWithItsMessage) {
  huevox::testing::CapturedConsole console;
  const std::pair<const char*, const char*> cases[] = {
      {"40000", "Overflow"},      {"1E400", "Overflow"},          {"C A 1E39 2", "Overflow"},
      {"1.5%", "Type mismatch"},  {"?", "help screen"},           {"?anything", "help screen"},
      {"", "asks its questions"}, {"    ", "asks its questions"},
  };
  for (const auto& [words, message] : cases) {
    std::string refusal;
    EXPECT_FALSE(readRunWords(words, refusal)) << words;
    EXPECT_NE(refusal.find(message), std::string::npos) << words << ": " << refusal;
  }
}

struct Fixture {
  std::vector<unsigned char> file = makeDemoWad();
  std::vector<PlayerSprite> sprites = findPlayerSprites(file);
  MadeMap made = makePixelMap(file, sprites);

  // Offset and base index of each pixel record, in file order.
  std::vector<std::pair<std::size_t, int>> pixels() const {
    std::vector<std::pair<std::size_t, int>> out;
    for (std::size_t at = 0; at < made.bytes.size(); at += kRecordSize) {
      const PixelMapRecord r = decodeRecord(made.bytes.data() + at);
      out.emplace_back(static_cast<std::size_t>(r.position + made.summary.delta - 1),
                       r.storedColor - 1);
    }
    return out;
  }
};

std::vector<unsigned char> recoloured(const Fixture& f, const char* words) {
  std::string refusal;
  const std::optional<RunSettings> settings = readRunWords(words, refusal);
  EXPECT_TRUE(settings) << refusal;
  std::vector<unsigned char> file = f.file;
  EXPECT_TRUE(recolourAsRun(planFromSettings(*settings), f.made.bytes, f.sprites, file, refusal))
      << refusal;
  return file;
}

TEST(AsRun, EachPixelGetsItsBaseOrTheColourOfItsTurn) {
  Fixture f;
  ASSERT_GT(recordsInRange(f.made.summary, Coverage::Suit), 0u);
  const auto pixels = f.pixels();
  const auto suit = [](int base) { return base >= 112 && base <= 127; };
  const auto kept = [](int base) { return base >= 110 && base <= 130; };

  const std::vector<unsigned char> camouflage = recoloured(f, "C S 176 200");
  const std::vector<unsigned char> partial = recoloured(f, "C P 5 9");
  const std::vector<unsigned char> single = recoloured(f, "40 A");
  std::size_t changed = 0;
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    const auto [at, base] = pixels[k];
    // The turns run over every pixel record: the secondary colour first.
    EXPECT_EQ(camouflage[at], suit(base) ? (k % 2 == 0 ? 200 : 176) : base) << k;
    EXPECT_EQ(partial[at], kept(base) ? base : (k % 2 == 0 ? 9 : 5)) << k;
    EXPECT_EQ(single[at], 40) << k;
  }
  for (std::size_t i = 0; i < f.file.size(); ++i) changed += camouflage[i] != f.file[i];
  EXPECT_GT(changed, 0u);
  // Bytes the map does not name stay as they are.
  std::vector<unsigned char> named = f.file;
  for (const auto& [at, base] : pixels) named[at] = single[at];
  EXPECT_EQ(named, single);
  // A reset puts back what the map records.
  std::string refusal;
  std::vector<unsigned char> back = single;
  ASSERT_TRUE(recolourAsRun(planFromSettings(*readRunWords("R", refusal)), f.made.bytes, f.sprites,
                            back, refusal));
  EXPECT_EQ(back, f.file);
}

TEST(AsRun, WhatThePassRefusesLeavesTheArchiveAlone) {
  huevox::testing::CapturedConsole console;
  Fixture f;
  std::vector<unsigned char> shifted = f.made.bytes;
  shifted[0] ^= 0x40;  // the first record far off its pixel
  const std::pair<const char*, std::vector<unsigned char>> cases[] = {
      {"256", f.made.bytes},        // Illegal function call at the first pixel record
      {"C S 300 5", f.made.bytes},  // ... at the second, the primary colour's turn
      {"112", shifted},
  };
  const char* messages[] = {"Illegal function call", "Illegal function call",
                            "does not fit this archive: record 1 targets byte"};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string refusal;
    const std::optional<RunSettings> settings = readRunWords(cases[i].first, refusal);
    ASSERT_TRUE(settings);
    std::vector<unsigned char> file = f.file;
    EXPECT_FALSE(
        recolourAsRun(planFromSettings(*settings), cases[i].second, f.sprites, file, refusal));
    EXPECT_NE(refusal.find(messages[i]), std::string::npos) << refusal;
    EXPECT_EQ(file, f.file);
  }
}

}  // namespace
}  // namespace huevox::mapper
