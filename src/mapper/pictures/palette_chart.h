// The archive's palette as a chart of 16 x 16 cells, index 0 at the top left
// and 16 to a row, each cell filled with its colour and carrying its number;
// the indexes in the coverages' ranges are marked with their letters, as
// the coverage table gives them.
#pragma once

#include <string>
#include <vector>

#include "mapper/pictures/sprite_sheet.h"

namespace huevox::mapper {

inline constexpr int kChartColumns = 16;
inline constexpr int kChartCellWidth = 40;
inline constexpr int kChartCellHeight = 30;
inline constexpr int kChartGutter = 2;  // background right of and below each cell's colour

struct PaletteChart {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// The mark of an index: the letter of the innermost coverage range that
// holds it ('S' for 112-127, 'P' for the rest of 110-130), or ' '.
char paletteMark(int index);

// "S: Suit recolours 112-127.  S and P: Partial keeps 110-130."
std::string paletteLegend();

// The chart as a picture: the cell of index i has its top left corner at
// ((i % 16) * kChartCellWidth, (i / 16) * kChartCellHeight); the legend
// stands below the cells, in capitals.
// Indexes in `framed` get a frame in their cell's ink, and a line under
// the legend says what the frame stands for (`framedMeaning`).
PaletteChart drawPaletteChart(const Palette& palette, const std::vector<bool>& framed = {},
                              const std::string& framedMeaning = "");

// The chart for a terminal: 16 lines of 16 cells in colour, each the mark
// and the number right-aligned in four columns, then the legend.
// Indexes in `framed` show '*' for their mark.
ColourText terminalPaletteChart(const Palette& palette, const std::vector<bool>& framed = {},
                                const std::string& framedMeaning = "");

}  // namespace huevox::mapper
