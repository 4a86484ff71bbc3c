/*
 * Lays out the 256 palette colours as a grid, either as an RGBA picture or as coloured runs of
 * text for a terminal. Both forms label each cell with its index and with the letter of the
 * narrowest coverage range that holds it, and take black or white ink from the cell's brightness.
 * Both show the cells picked out by `framed`, with a border in the picture and a * in the
 * terminal. The legend is built from the same sorted ranges as the marks, so the two agree.
 */
#include "mapper/pictures/palette_chart.h"

#include <algorithm>
#include <cstdio>

#include "mapper/pictures/bitmap_font.h"
#include "recolour/coverage.h"

namespace huevox::mapper {
namespace {

constexpr int kTextScale = 2;
// One line of text at 5 * 2 = 10 pixels, with 12 more for the space around it.
constexpr int kLegendHeight = kGlyphHeight * kTextScale + 12;
constexpr Rgb kBackground = {24, 24, 24};
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

// The coverages with a range of their own (those huevox2-map's summary
// names), innermost first.
std::vector<const CoverageRule*> rangedCoverages() {
  std::vector<const CoverageRule*> ranged;
  for (const CoverageRule& rule : kCoverages) {
    if (!rule.rangeWord.empty()) ranged.push_back(&rule);
  }
  // The narrowest range comes first, so paletteMark finds an inner range before the one around it.
  // Ranges of equal width keep their table order.
  std::stable_sort(ranged.begin(), ranged.end(), [](const CoverageRule* a, const CoverageRule* b) {
    return a->high - a->low < b->high - b->low;
  });
  return ranged;
}

// Black on light colours, white on dark ones.
const Rgb& textColourOn(const Rgb& colour) {
  // The weights add up to 1000, so the sum is compared with 128 * 1000 and stays in whole numbers.
  // Pure red gives 299 * 255 = 76245 and takes white text; pure green gives 149685 and takes
  // black.
  const int luma = 299 * colour[0] + 587 * colour[1] + 114 * colour[2];
  return luma >= 128 * 1000 ? kBlack : kWhite;
}

// Does no clipping, unlike drawText: the rectangle must lie wholly inside the chart.
void fill(PaletteChart& chart, int x, int y, int w, int h, const Rgb& colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      unsigned char* out = &chart.rgba[(static_cast<std::size_t>(row) * chart.width + column) * 4];
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      out[3] = 255;
    }
  }
}

}  // namespace

// Returns the first range that holds the index, which relies on rangedCoverages being sorted
// innermost first. A blank means that no range holds it.
char paletteMark(int index) {
  for (const CoverageRule* rule : rangedCoverages()) {
    if (inCoverageRange(*rule, index)) return rule->letter;
  }
  return ' ';
}

std::string paletteLegend() {
  const std::vector<const CoverageRule*> ranged = rangedCoverages();
  std::string legend;
  for (const CoverageRule* rule : ranged) {
    // The marks of the range: its own and those of the ranges inside it.
    std::string marks;
    for (const CoverageRule* inner : ranged) {
      // Skips any range that is not wholly inside this one. A range passes its own test, so with
      // ranges 10-20 and 5-30 the first entry gets one mark and the second gets both.
      if (inner->low < rule->low || inner->high > rule->high) continue;
      if (!marks.empty()) marks += " and ";
      marks += inner->letter;
    }
    if (!legend.empty()) legend += "  ";
    legend += marks + ": ";
    legend += rule->name;
    legend += rule->recolourInside ? " recolours " : " keeps ";
    legend += std::to_string(rule->low);
    legend += '-';
    legend += std::to_string(rule->high);
    legend += '.';
  }
  return legend;
}

PaletteChart drawPaletteChart(const Palette& palette, const std::vector<bool>& framed,
                              const std::string& framedMeaning) {
  // The line that explains the frames gets room only when there is a text for it; the same test
  // guards its drawing at the end.
  const int legendLines = framedMeaning.empty() ? 1 : 2;
  PaletteChart chart;
  chart.width = kChartColumns * kChartCellWidth;
  // kChartColumns has to divide 256 exactly, or the division would drop the last, partly filled
  // row while the loop still drew its cells.
  chart.height = 256 / kChartColumns * kChartCellHeight + kLegendHeight * legendLines;
  chart.rgba.assign(static_cast<std::size_t>(chart.width) * chart.height * 4, 0);
  fill(chart, 0, 0, chart.width, chart.height, kBackground);
  for (int index = 0; index < 256; ++index) {
    const int x = index % kChartColumns * kChartCellWidth;
    const int y = index / kChartColumns * kChartCellHeight;
    const Rgb& colour = palette[static_cast<std::size_t>(index)];
    // The cell is filled short of its full size, so the background shows as a gutter on its right
    // and below it.
    fill(chart, x, y, kChartCellWidth - kChartGutter, kChartCellHeight - kChartGutter, colour);
    const Rgb& ink = textColourOn(colour);
    // `framed` may be shorter than 256 or empty; indices past its end count as not framed.
    if (static_cast<std::size_t>(index) < framed.size() &&
        framed[static_cast<std::size_t>(index)]) {
      constexpr int kFrame = 2;
      const int w = kChartCellWidth - kChartGutter, h = kChartCellHeight - kChartGutter;
      // Four bars, two pixels thick, inside the cell's edges. They are drawn after the cell's
      // colour, which would cover them, and in the ink that stands out on it.
      fill(chart, x, y, w, kFrame, ink);
      fill(chart, x, y + h - kFrame, w, kFrame, ink);
      fill(chart, x, y, kFrame, h, ink);
      fill(chart, x + w - kFrame, y, kFrame, h, ink);
    }
    drawText(chart.rgba, chart.width, x + 3, y + 3, std::to_string(index), kTextScale, ink);
    if (const char mark = paletteMark(index); mark != ' ') {
      // The index takes rows y + 3 to y + 12, and the mark starts at y + 4 + 6 * 2 = y + 16, below
      // it.
      drawText(chart.rgba, chart.width, x + 3, y + 4 + (kGlyphHeight + 1) * kTextScale,
               std::string(1, mark), kTextScale, ink);
    }
  }
  drawText(chart.rgba, chart.width, 4, 256 / kChartColumns * kChartCellHeight + 6, paletteLegend(),
           kTextScale, kWhite);
  if (!framedMeaning.empty()) {
    drawText(chart.rgba, chart.width, 4, 256 / kChartColumns * kChartCellHeight + 6 + kLegendHeight,
             framedMeaning, kTextScale, kWhite);
  }
  return chart;
}

ColourText terminalPaletteChart(const Palette& palette, const std::vector<bool>& framed,
                                const std::string& framedMeaning) {
  ColourText text;
  for (int row = 0; row < 256 / kChartColumns; ++row) {
    std::vector<ColourRun>& line = text.lines.emplace_back();
    for (int column = 0; column < kChartColumns; ++column) {
      const int index = row * kChartColumns + column;
      const Rgb& colour = palette[static_cast<std::size_t>(index)];
      // Holds one mark, three digits and the final zero, five bytes for indices up to 255.
      char cell[8];
      const bool marked = static_cast<std::size_t>(index) < framed.size() &&
                          framed[static_cast<std::size_t>(index)];
      // The * takes the place of the coverage letter, so a framed cell does not show its range
      // here, whereas the picture shows both. The padding to three digits keeps all the cells four
      // characters wide.
      std::snprintf(cell, sizeof cell, "%c%3d", marked ? '*' : paletteMark(index), index);
      line.push_back({cell, textColourOn(colour), colour});
    }
  }
  text.plainText = paletteLegend() + "\n";
  if (!framedMeaning.empty()) text.plainText += framedMeaning + "\n";
  return text;
}

}  // namespace huevox::mapper
