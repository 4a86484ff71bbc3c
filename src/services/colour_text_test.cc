// Tests of the 24-bit colour sequences of coloured text.
#include "services/colour_text.h"

#include <gtest/gtest.h>

namespace huevox {
namespace {

TEST(ColourSequences, SetTheRunsColoursAndEndEachLineInTheTerminals) {
  ColourText text;
  text.lines.push_back({{"ab", Rgb{1, 2, 3}, Rgb{40, 50, 60}},
                        {"c", std::nullopt, Rgb{7, 8, 9}},
                        {"d", Rgb{255, 0, 0}, std::nullopt},
                        {" ", std::nullopt, std::nullopt}});
  text.lines.push_back({});
  text.plainText = "legend\n";
  EXPECT_EQ(colourTextBytes(text),
            "\x1b[38;2;1;2;3m\x1b[48;2;40;50;60mab"
            "\x1b[0m\x1b[48;2;7;8;9mc"
            "\x1b[0m\x1b[38;2;255;0;0md"
            "\x1b[0m "
            "\x1b[0m\n"
            "\x1b[0m\n"
            "legend\n");
  EXPECT_EQ(colourTextBytes(ColourText{}), "");
}

}  // namespace
}  // namespace huevox
