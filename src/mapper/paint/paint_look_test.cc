#include "mapper/paint/paint_look.h"

#include <gtest/gtest.h>

#include "services/whole_files.h"
#include "test_wad.h"

namespace huevox::mapper {
namespace {

struct Freedoom {
  Palette palette;
  PixelCounts counts;
};

// Freedoom 2's palette and the pixel counts of its player sprites.
std::optional<Freedoom> freedoom() {
  std::vector<unsigned char> bytes;
  std::string error;
  if (!readWholeFile("/usr/share/games/doom/freedoom2.wad", bytes, error)) return std::nullopt;
  const auto palette = findPalette(bytes, readDirectory(bytes));
  if (!palette) return std::nullopt;
  return Freedoom{*palette, basePixelCounts(bytes, findPlayerSprites(bytes))};
}

PaintColour colourOf(const char* text, const Palette& palette) {
  std::string error;
  return *readPaintColour(text, palette, error);
}

TEST(PaintLook, ColoursHaveNamesInPlainWords) {
  const struct {
    Rgb rgb;
    const char* name;
  } cases[] = {
      {{255, 0, 0}, "red"},        {{96, 0, 0}, "dark red"},        {{255, 128, 0}, "orange"},
      {{139, 90, 43}, "brown"},    {{255, 255, 0}, "light yellow"}, {{96, 96, 32}, "olive"},
      {{32, 200, 32}, "green"},    {{0, 255, 255}, "light cyan"},   {{32, 64, 255}, "blue"},
      {{144, 48, 208}, "purple"},  {{255, 128, 192}, "light pink"}, {{160, 160, 160}, "grey"},
      {{80, 80, 80}, "dark grey"}, {{16, 16, 16}, "black"},         {{255, 255, 255}, "white"},
      {{167, 107, 107}, "salmon"}, {{250, 128, 114}, "salmon"},     {{163, 59, 59}, "red"},
  };
  for (const auto& c : cases) EXPECT_EQ(colourName(toOklab(c.rgb)), c.name) << c.name;
}

TEST(PaintLook, PixelsAreCountedOncePerByteOfTheSprites) {
  testing::TestWad wad;
  // One column of three pixels, 5, 5 and 7, between padding bytes.
  const std::vector<unsigned char> picture = {1, 0, 3, 0, 0, 0, 0, 0, 12, 0,
                                              0, 0, 0, 3, 5, 5, 5, 7, 7,  255};
  const std::int64_t at = wad.add("PLAYA1", picture);
  wad.alias("PLAYA2A8", at, static_cast<std::int64_t>(picture.size()));  // shares its data
  wad.add("TROOA1", picture);
  const std::vector<unsigned char> file = wad.build();
  const PixelCounts counts = basePixelCounts(file, findPlayerSprites(file));
  EXPECT_EQ(counts[5], 2);
  EXPECT_EQ(counts[7], 1);
  EXPECT_EQ(counts[0] + counts[255], 0);
}

TEST(PaintLook, TheShadeShownMostIsTheIndexMostOfTheSuitsPixelsTake) {
  PaintTable table{};
  for (int base = 0; base < 256; ++base) table[static_cast<std::size_t>(base)] = 200;
  table[120] = table[121] = 7;  // two shades of 10 pixels each on one index
  table[122] = 9;               // more pixels than either, fewer than both
  PixelCounts counts{};
  counts[120] = counts[121] = 10;
  counts[122] = 15;
  counts[5] = 100;  // no suit shade
  EXPECT_EQ(mostShownIndex(table, counts), 7);
  counts[122] = 21;
  EXPECT_EQ(mostShownIndex(table, counts), 9);
  table[112] = 3;  // no pixel at all: the lightest shade's
  EXPECT_EQ(mostShownIndex(table, PixelCounts{}), 3);
}

TEST(PaintLook, AColourThePaletteCannotGiveIsWarnedOfWithWhatTheSuitBecomes) {
  const std::optional<Freedoom> doom = freedoom();
  if (!doom) GTEST_SKIP() << "needs /usr/share/games/doom/freedoom2.wad (Debian's freedoom)";
  const struct {
    const char* colour;
    Coverage coverage;
    std::optional<std::string> warning;
  } cases[] = {
      {"red", Coverage::Suit, std::nullopt},
      {"brown", Coverage::All, std::nullopt},
      // Every colour on 1% of the suit or more: the dark green of 3.9% too.
      {"cyan", Coverage::Suit,
       "this palette has no cyan; the suit will be dark grey, grey, black and dark green"},
      {"#00FFFF", Coverage::All,
       "this palette has no cyan; the suit will be dark grey, grey, black and dark green"},
      {"purple", Coverage::Suit,
       "this palette has few shades of purple; the suit will be dark purple and purple, in 2 "
       "shades for its 16"},
      // Its yellows are all light: the suit moves into them, not into the
      // grey-greens below.
      {"yellow", Coverage::Suit,
       "this palette has no dark yellow; the suit will be light yellow and yellow, in 7 shades "
       "for its 16"},
      // Magenta and dusty rose, each within 30 degrees of pink, 50 apart.
      {"pink", Coverage::Suit, "this palette has no pink; the suit will be dark purple and salmon"},
      // The colour asked for in the suit's words: dark brown, not dark orange.
      {"#5C3A1E", Coverage::Suit,
       "this palette has no dark brown; the suit will be brown and olive, in 9 shades for its 16"},
      // Most of its pixels on brown's colours, or on black's.
      {"orange", Coverage::Suit,
       "this palette gives orange mostly brown's colours; the suit will be brown and orange"},
      {"gray", Coverage::Suit,
       "this palette gives gray mostly black's colours; the suit will be dark grey, black and "
       "grey"},
      // The shading of a suit whose shade 112 no pixel holds: white is grey,
      // pale pink dark red.
      {"white", Coverage::Suit,
       "the suit's shading keeps it dark: white shows as dark grey, grey, black and light grey"},
      {"#FFC0CB", Coverage::Suit,
       "the suit's shading keeps it dark: #FFC0CB shows as dark red, red and salmon"},
      // Nothing of the suit recoloured, nothing to say of it.
      {"cyan", Coverage::Partial, std::nullopt},
      // Dark already, or the engine's own ramp.
      {"black", Coverage::Suit, std::nullopt},
      {"player3", Coverage::Suit, std::nullopt},
  };
  for (const auto& c : cases) {
    const PaintColour colour = colourOf(c.colour, doom->palette);
    EXPECT_EQ(paintWarning(colour, c.coverage, doom->palette, doom->counts), c.warning) << c.colour;
  }
  PaintChoice two{colourOf("red", doom->palette), colourOf("cyan", doom->palette), Coverage::Suit};
  EXPECT_EQ(paintWarnings(two, doom->palette, doom->counts),
            std::vector<std::string>{
                "cyan: this palette has no cyan; the suit will be dark grey, grey, black and "
                "dark green"});
}

TEST(PaintLook, ThePaletteHoldingTheHueGivesASuitThatReadsAsIt) {
  const std::optional<Freedoom> doom = freedoom();
  if (!doom) GTEST_SKIP() << "needs /usr/share/games/doom/freedoom2.wad (Debian's freedoom)";
  for (const char* text : {"red", "orange", "green", "blue", "brown", "#FF8000", "yellow"}) {
    const PaintColour colour = colourOf(text, doom->palette);
    const SuitRamp ramp = suitRamp(colour, Coverage::Suit, doom->palette);
    EXPECT_TRUE(ramp.hueHeld) << text;
    EXPECT_DOUBLE_EQ(shareInHue(ramp, colour, doom->palette, doom->counts), 1.0) << text;
  }
}

TEST(PaintLook, ClearlyColouredIsSaturatedForItsLightness) {
  const std::optional<Freedoom> doom = freedoom();
  if (!doom) GTEST_SKIP() << "needs /usr/share/games/doom/freedoom2.wad (Debian's freedoom)";
  const auto lab = [&](int index) {
    return toOklab(doom->palette[static_cast<std::size_t>(index)]);
  };
  const double yellow = hueOf(toOklab({255, 255, 0}));
  const double brown = hueOf(toOklab({139, 90, 43}));
  // The palette's grey-greens, #7B7F63 to #2F371F, are no yellow; its golds are.
  for (int index : {152, 153, 154, 155, 156, 157, 158, 159, 9}) {
    EXPECT_FALSE(readsAsHue(lab(index), yellow)) << index;
  }
  for (int index : {161, 162, 163, 249}) EXPECT_TRUE(readsAsHue(lab(index), yellow)) << index;
  // The engines' brown ramp (player 3) is brown to its darkest shade.
  for (int index = 64; index < 80; ++index) EXPECT_TRUE(readsAsHue(lab(index), brown)) << index;
  // Yellow's suit takes the golds, none of the dark greens that lie at the
  // edge of its hue.
  const PaintColour colour = colourOf("yellow", doom->palette);
  const SuitRamp ramp = suitRamp(colour, Coverage::Suit, doom->palette);
  for (int index : ramp.ramp) EXPECT_GE(lab(index).l, 0.7) << index;
  EXPECT_TRUE(ramp.darkRaised);
}

}  // namespace
}  // namespace huevox::mapper
