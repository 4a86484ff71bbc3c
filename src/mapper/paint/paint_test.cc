/*
 * Checks how colour texts, paint choices, paint tables and recolour plans come out of the paint
 * code. The tests of reading and planning use a made-up grey palette whose entry number equals its
 * brightness, so expected values can be written down by hand. The tests on the Doom palette load a
 * real one from an installed WAD and skip themselves when it can't be had. There the tables are
 * judged in Oklab: shades must stay in order of lightness, keep near the chosen hue and not
 * collapse onto too few indexes.
 */
#include "mapper/paint/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "services/whole_files.h"

namespace huevox::mapper {
namespace {

// The palette of Freedoom 2, the Doom palette as Debian ships it.
std::optional<Palette> freedoomPalette() {
  std::vector<unsigned char> bytes;
  std::string error;
  // An unreadable WAD gives nullopt, not a failure, so a machine without the file skips the tests
  // that ask for this palette.
  if (!readWholeFile("/usr/share/games/doom/freedoom2.wad", bytes, error)) return std::nullopt;
  return findPalette(bytes, readDirectory(bytes));
}

// Entry i is the grey {i, i, i}, so a colour read by index shows which entry it came from: "176"
// must give {176, 176, 176}.
Palette greyPalette() {
  Palette palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    const auto v = static_cast<unsigned char>(i);
    palette[i] = Rgb{v, v, v};
  }
  return palette;
}

// One text and what reading it must give; rgb and ramp are compared only where valid is true.
struct ColourCase {
  const char* text;
  bool valid;
  Rgb rgb;
  // The first index of the engine's ramp for a player colour, empty for all other texts.
  std::optional<int> ramp;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColourCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << "'" << c.text << "'";
}

class PaintColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PaintColours, ReadAsTheyAreWritten) {
  const ColourCase& c = GetParam();
  std::string error;
  const std::optional<PaintColour> colour = readPaintColour(c.text, greyPalette(), error);
  // An assertion and not an expectation, because the lines below dereference the optional.
  ASSERT_EQ(colour.has_value(), c.valid) << error;
  if (!c.valid) {
    EXPECT_NE(error.find("is no colour"), std::string::npos) << error;
    return;
  }
  EXPECT_EQ(colour->rgb, c.rgb);
  EXPECT_EQ(colour->engineRamp, c.ramp);
  // The label keeps the text as typed: "Red" and "PLAYER3" are matched without regard to case, yet
  // keep their capitals.
  EXPECT_EQ(colour->label, c.text);
}

// The refused texts sit next to accepted ones: 255 passes and 256 does not, "0" passes but "0176"
// fails for its leading zero. A player colour's rgb is the palette entry at the start of its ramp,
// so player2 reads as {96, 96, 96}.
INSTANTIATE_TEST_SUITE_P(Texts, PaintColours,
                         ::testing::Values(ColourCase{"#FF8000", true, {255, 128, 0}, std::nullopt},
                                           ColourCase{"#ff8000", true, {255, 128, 0}, std::nullopt},
                                           ColourCase{"#FF80", false, {}, std::nullopt},
                                           ColourCase{"#GG0000", false, {}, std::nullopt},
                                           ColourCase{"#FF80001", false, {}, std::nullopt},
                                           ColourCase{"176", true, {176, 176, 176}, std::nullopt},
                                           ColourCase{"0", true, {0, 0, 0}, std::nullopt},
                                           ColourCase{"255", true, {255, 255, 255}, std::nullopt},
                                           ColourCase{"256", false, {}, std::nullopt},
                                           ColourCase{"0176", false, {}, std::nullopt},
                                           ColourCase{"-1", false, {}, std::nullopt},
                                           ColourCase{"Red", true, {255, 0, 0}, std::nullopt},
                                           ColourCase{"grey", true, {160, 160, 160}, std::nullopt},
                                           ColourCase{"player2", true, {96, 96, 96}, 96},
                                           ColourCase{"PLAYER3", true, {64, 64, 64}, 64},
                                           ColourCase{"player4", true, {32, 32, 32}, 32},
                                           ColourCase{"player5", false, {}, std::nullopt},
                                           ColourCase{"mauve", false, {}, std::nullopt},
                                           ColourCase{"", false, {}, std::nullopt}));

TEST(PaintChoice, TakesOneOrTwoColoursAndACoverageLetter) {
  const Palette palette = greyPalette();
  PaintChoice choice;
  std::string error;
  // The coverage letter is taken in lower case too.
  ASSERT_TRUE(readPaintChoice({"red", "blue"}, std::string("p"), palette, choice, error));
  EXPECT_EQ(choice.coverage, Coverage::Partial);
  ASSERT_TRUE(choice.second);
  EXPECT_EQ(choice.second->label, "blue");
  EXPECT_EQ(paintChoiceText(choice),
            "red and blue, pixel by pixel, on every pixel but base colours 110-130 (partial)");

  // With no coverage given, the suit alone is painted.
  PaintChoice suit;
  ASSERT_TRUE(readPaintChoice({"red"}, std::nullopt, palette, suit, error));
  EXPECT_EQ(suit.coverage, Coverage::Suit);
  EXPECT_EQ(paintChoiceText(suit), "red on the suit (base colours 112-127)");

  for (const char* bad : {"X", "AP", "", "all"}) {
    EXPECT_FALSE(readPaintChoice({"red"}, std::string(bad), palette, choice, error)) << bad;
    EXPECT_NE(error.find("--coverage takes A"), std::string::npos) << error;
  }
  EXPECT_FALSE(readPaintChoice({}, std::nullopt, palette, choice, error));
  EXPECT_FALSE(readPaintChoice({"red", "blue", "white"}, std::nullopt, palette, choice, error));
  // One bad colour refuses the whole choice, and the error names that colour, not the good one
  // before it.
  EXPECT_FALSE(readPaintChoice({"red", "mauve"}, std::nullopt, palette, choice, error));
  EXPECT_NE(error.find("'mauve' is no colour"), std::string::npos) << error;
}

// Black as the second colour makes the first turn easy to tell: on the grey palette its shades all
// land on index 0.
TEST(PaintPlan, KeepsWhatTheCoverageKeepsAndAlternatesTwoColours) {
  const Palette palette = greyPalette();
  std::string error;
  const PaintColour white = *readPaintColour("white", palette, error);
  const PaintColour black = *readPaintColour("#000000", palette, error);
  for (const Coverage coverage : {Coverage::All, Coverage::Partial, Coverage::Suit}) {
    const RecolourPlan plan = paintPlan(white, &black, coverage, palette);
    EXPECT_EQ(plan.failure[0], 0);
    EXPECT_EQ(plan.failure[1], 0);
    for (int base = 0; base < 256; ++base) {
      const auto at = static_cast<std::size_t>(base);
      // Both ends of each range count. Base 111 is kept under Suit and under Partial, while 120 is
      // painted under Suit and kept under Partial.
      const bool kept = coverage == Coverage::Suit      ? base < 112 || base > 127
                        : coverage == Coverage::Partial ? base >= 110 && base <= 130
                                                        : false;
      if (kept) {
        EXPECT_EQ(plan.bytes[0][at], base);
        EXPECT_EQ(plan.bytes[1][at], base);
      } else {
        // The second colour takes the first turn, as huevox2's camouflage
        // gives its first turn to the second colour.
        EXPECT_EQ(plan.bytes[0][at], 0) << base;
      }
    }
  }
  // Without a second colour both turns must hold the same table, so the alternation can't show.
  const RecolourPlan single = paintPlan(white, nullptr, Coverage::Suit, palette);
  EXPECT_EQ(single.bytes[0], single.bytes[1]);
}

// The angle runs from -180 to 180, so a difference of two hues has to be wrapped before it is
// compared.
double hueDegrees(const Lab& lab) {
  return std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
}

// Distance from the grey axis; near zero the hue angle means little.
double chroma(const Lab& lab) {
  return std::hypot(lab.a, lab.b);
}

TEST(PaintOnTheDoomPalette, PlayerColoursAreTheEnginesTranslations) {
  const std::optional<Palette> palette = freedoomPalette();
  if (!palette) GTEST_SKIP() << "needs /usr/share/games/doom/freedoom2.wad (Debian's freedoom)";
  std::string error;
  for (const auto& [name, ramp] : {std::pair{"player2", 96}, {"player3", 64}, {"player4", 32}}) {
    const PaintColour colour = *readPaintColour(name, *palette, error);
    for (const Coverage coverage : {Coverage::Suit, Coverage::All}) {
      const PaintTable table = paintTable(colour, coverage, *palette);
      for (int k = 0; k < 16; ++k) {
        // The match is by exact index, not by nearness of colour: for player3, 112 goes to 64 and
        // 127 to 79, under either coverage.
        EXPECT_EQ(table[static_cast<std::size_t>(112 + k)], ramp + k) << name << " " << k;
      }
      if (coverage == Coverage::Suit) {
        for (int base = 0; base < 256; ++base) {
          if (base < 112 || base > 127) {
            EXPECT_EQ(table[static_cast<std::size_t>(base)], base);
          }
        }
      }
    }
  }
}

// Entry 112 is the lightest suit shade, so a ramp built from it must map each base colour to
// itself.
TEST(PaintOnTheDoomPalette, TheSuitsOwnLightestColourGivesTheSuitBack) {
  const std::optional<Palette> palette = freedoomPalette();
  if (!palette) GTEST_SKIP() << "needs /usr/share/games/doom/freedoom2.wad (Debian's freedoom)";
  std::string error;
  const PaintTable table =
      paintTable(*readPaintColour("112", *palette, error), Coverage::Suit, *palette);
  for (int base = 0; base < 256; ++base) EXPECT_EQ(table[static_cast<std::size_t>(base)], base);
}

TEST(PaintOnTheDoomPalette, SuitShadesKeepTheirOrderAndTakeTheChosenHue) {
  const std::optional<Palette> palette = freedoomPalette();
  if (!palette) GTEST_SKIP() << "needs /usr/share/games/doom/freedoom2.wad (Debian's freedoom)";
  std::string error;
  // The suit's own ramp runs from light (112) to dark (127).
  for (int base = 113; base < 128; ++base) {
    // The order check below compares each shade with the one before it, which means something only
    // if the palette's own suit darkens at every step.
    ASSERT_LT(toOklab((*palette)[static_cast<std::size_t>(base)]).l,
              toOklab((*palette)[static_cast<std::size_t>(base - 1)]).l);
  }
  // Colours whose hue the Doom palette has ramps of; the least number of
  // different indexes that the 16 shades must get.
  for (const auto& [text, steps] : {std::pair{"#FF0000", 14},
                                    {"red", 14},
                                    {"#2040FF", 10},
                                    {"orange", 12},
                                    {"#00C000", 12},
                                    {"brown", 12}}) {
    const PaintColour colour = *readPaintColour(text, *palette, error);
    const double chosenHue = hueDegrees(toOklab(colour.rgb));
    const PaintTable table = paintTable(colour, Coverage::Suit, *palette);
    std::set<int> distinct;
    for (int base = 112; base < 128; ++base) {
      const Lab lab = toOklab((*palette)[table[static_cast<std::size_t>(base)]]);
      distinct.insert(table[static_cast<std::size_t>(base)]);
      if (base > 112) {
        const Lab before = toOklab((*palette)[table[static_cast<std::size_t>(base - 1)]]);
        // Equal lightness is allowed, since neighbouring shades may share an index; the set of
        // distinct indexes limits how often.
        EXPECT_LE(lab.l, before.l) << text << ": " << base << " is lighter than " << base - 1;
      }
      // Where the shade has a colour at all (the darkest may be near black).
      if (chroma(lab) > 0.05) {
        double off = std::fabs(hueDegrees(lab) - chosenHue);
        // Takes the short way round the circle: hues of 175 and -175 differ by 350, which becomes
        // 10.
        off = std::min(off, 360 - off);
        EXPECT_LT(off, 25.0) << text << ": " << base << " -> "
                             << int{table[static_cast<std::size_t>(base)]};
      }
    }
    // With 10 required for #2040FF, at most six of the 16 shades may repeat an index already used.
    EXPECT_GE(distinct.size(), static_cast<std::size_t>(steps)) << text;
  }
}

}  // namespace
}  // namespace huevox::mapper
