// Tests of the nearest console colours and of coloured text as runs of
// console attributes.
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
  Rgb colour;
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
  told.fill(Rgb{12, 12, 12});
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
  ColourText text;
  text.lines.push_back({
      {"A", Rgb{255, 0, 0}, Rgb{0, 0, 250}},
      {"B", Rgb{250, 0, 0}, Rgb{0, 0, 255}},  // the same two console colours: one run
      {" ", std::nullopt, std::nullopt},
      {"\u2580", Rgb{0, 255, 0}, std::nullopt},
      {"", Rgb{255, 255, 0}, std::nullopt},  // nothing to show: no run
      {"x", std::nullopt, Rgb{128, 0, 0}},
  });
  text.lines.push_back({});
  text.plainText = "legend\n";
  const std::vector<AttributeRun> expected = {
      {0x8000 | 0x0090 | 0x000C, "AB"},     {defaults, " "},
      {0x8000 | 0x0010 | 0x000A, "\u2580"}, {0x8000 | 0x0040 | 0x0007, "x"},
      {defaults, "\n\nlegend\n"},
  };
  EXPECT_EQ(attributeRuns(text, defaults, kClassicConsoleColours), expected);
}

TEST(AttributeRuns, ThePaletteChartsCellsKeepTheirText) {
  // Black on the bright red of 176, white on the blue of 200.
  ColourText text;
  text.lines.push_back(
      {{" 176", Rgb{0, 0, 0}, Rgb{255, 0, 0}}, {" 200", Rgb{255, 255, 255}, Rgb{0, 0, 255}}});
  const std::vector<AttributeRun> expected = {{0x00C0, " 176"}, {0x009F, " 200"}, {0x0007, "\n"}};
  EXPECT_EQ(attributeRuns(text, 0x0007, kClassicConsoleColours), expected);
  EXPECT_TRUE(attributeRuns(ColourText{}, 0x0007, kClassicConsoleColours).empty());
}

}  // namespace
}  // namespace huevox::platform
