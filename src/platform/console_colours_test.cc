// Tests of the nearest console colours and of coloured text (its 24-bit
// colour sequences) as runs of console attributes.
#include "platform/console_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace huevox::platform {

void PrintTo(const AttributeRun& run, std::ostream* os) {
  *os << std::hex << "{0x" << run.attributes << ", \"" << run.text << "\"}";
}

namespace {

struct NearestCase {
  const char* label;
  ConsoleRgb colour;
  int index;
};

void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << c.label;
}

class NearestClassicColour : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestClassicColour, IsTheOneOfLeastDistance) {
  EXPECT_EQ(nearestConsoleColour(GetParam().colour, kClassicConsoleColours), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NearestClassicColour,
    testing::Values(
        NearestCase{"red", {255, 0, 0}, 12}, NearestCase{"green", {0, 255, 0}, 10},
        NearestCase{"blue", {0, 0, 255}, 9}, NearestCase{"dark_red", {128, 0, 0}, 4},
        NearestCase{"dark_cyan", {0, 120, 140}, 3}, NearestCase{"yellow", {250, 240, 10}, 14},
        NearestCase{"black", {0, 0, 0}, 0}, NearestCase{"dark_grey", {128, 128, 128}, 8},
        NearestCase{"light_grey", {192, 192, 192}, 7}, NearestCase{"white", {255, 255, 255}, 15},
        NearestCase{"near_white", {230, 230, 230}, 15},
        // Freedoom's palette: 176 is pure red; 112, the suit's
        // lightest green, lies nearer the light grey than any green.
        NearestCase{"palette_176", {255, 0, 0}, 12}, NearestCase{"palette_112", {119, 255, 111}, 7},
        NearestCase{"palette_200", {0, 0, 255}, 9},
        // Halfway between two: the lower index.
        NearestCase{"tie_black_dark_grey", {64, 64, 64}, 0},
        NearestCase{"tie_light_dark_grey", {160, 160, 160}, 7},
        NearestCase{"tie_black_green", {0, 64, 0}, 0},
        NearestCase{"tie_four_ways", {64, 0, 64}, 0}));

TEST(NearestConsoleColour, AConsoleThatTellsOneColourSixteenTimesHasTheClassicOnes) {
  ConsoleColours told{};
  EXPECT_EQ(toldOrClassicColours(told), kClassicConsoleColours);
  told.fill(ConsoleRgb{12, 12, 12});
  EXPECT_EQ(toldOrClassicColours(told), kClassicConsoleColours);
  told[15] = {242, 242, 242};
  EXPECT_EQ(toldOrClassicColours(told), told);
}

TEST(NearestConsoleColour, ComesFromTheConsolesOwnTable) {
  ConsoleColours colours = kClassicConsoleColours;
  colours[5] = {250, 10, 10};   // a red where the classic magenta stands
  colours[12] = {90, 90, 255};  // and a blue where its bright red does
  EXPECT_EQ(nearestConsoleColour({255, 0, 0}, colours), 5);
  EXPECT_EQ(nearestConsoleColour({100, 100, 250}, colours), 12);
}

TEST(AttributeRuns, SetEachRunsColoursAndGoBackToTheConsolesAtLineEnds) {
  // White on blue, with an underscore bit that every run keeps.
  const std::uint16_t defaults = 0x8000 | 0x0010 | 0x0007;
  const std::string bytes =
      "\x1b[38;2;255;0;0m\x1b[48;2;0;0;250mA"
      "\x1b[38;2;250;0;0m\x1b[48;2;0;0;255mB"  // the same two console colours: one run
      "\x1b[0m "
      "\x1b[0m\x1b[38;2;0;255;0m\u2580"
      "\x1b[0m\x1b[38;2;255;255;0m"  // nothing to show: no run
      "\x1b[0m\x1b[48;2;128;0;0mx"
      "\x1b[0m\n"
      "\x1b[0m\n"
      "legend\n";
  const std::vector<AttributeRun> expected = {
      {0x8000 | 0x0090 | 0x000C, "AB"},     {defaults, " "},
      {0x8000 | 0x0010 | 0x000A, "\u2580"}, {0x8000 | 0x0040 | 0x0007, "x"},
      {defaults, "\n\nlegend\n"},
  };
  EXPECT_EQ(attributeRuns(bytes, defaults, kClassicConsoleColours), expected);
}

TEST(AttributeRuns, ThePaletteChartsCellsKeepTheirText) {
  // Black on the bright red of 176, white on the blue of 200.
  const std::string bytes =
      "\x1b[38;2;0;0;0m\x1b[48;2;255;0;0m 176"
      "\x1b[38;2;255;255;255m\x1b[48;2;0;0;255m 200\x1b[0m\n";
  const std::vector<AttributeRun> expected = {{0x00C0, " 176"}, {0x009F, " 200"}, {0x0007, "\n"}};
  EXPECT_EQ(attributeRuns(bytes, 0x0007, kClassicConsoleColours), expected);
  EXPECT_TRUE(attributeRuns("", 0x0007, kClassicConsoleColours).empty());
}

TEST(AttributeRuns, SequencesOfOtherFormsAreLeftOutAndABrokenOneIsText) {
  const std::vector<AttributeRun> expected = {{0x0007, "ab"}, {0x000C, "c\x1b[31"}};
  EXPECT_EQ(attributeRuns("a\x1b[1mb\x1b[38;2;255;0;0m\x1b[38;5;9m\x1b[48;2;999;0;0mc\x1b[31",
                          0x0007, kClassicConsoleColours),
            expected);
}

}  // namespace
}  // namespace huevox::platform
