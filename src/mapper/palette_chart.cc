#include "palette_chart.h"

#include <cstdio>

#include "bitmap_font.h"
#include "recolour/pass.h"
#include "recolour/run_settings.h"

namespace huevox::mapper {
namespace {

constexpr int kTextScale = 2;
constexpr int kLegendHeight = kGlyphHeight * kTextScale + 12;
constexpr Rgb kBackground = {24, 24, 24};
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

bool suitRecolours(int index) {
  RunSettings suit;
  suit.coverage = Coverage::Suit;
  return takesNewColor(suit, index);
}

bool partialKeeps(int index) {
  RunSettings partial;
  partial.coverage = Coverage::Partial;
  return !takesNewColor(partial, index);
}

// "112-127", or several such runs joined by commas.
template <typename Test>
std::string rangesOf(Test test) {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    if (!test(i)) continue;
    int last = i;
    while (last + 1 < 256 && test(last + 1)) ++last;
    if (!text.empty()) text += ",";
    text += std::to_string(i);
    if (last != i) {
      text += '-';
      text += std::to_string(last);
    }
    i = last;
  }
  return text;
}

// Black on light colours, white on dark ones.
const Rgb& textColorOn(const Rgb& color) {
  const int luma = 299 * color[0] + 587 * color[1] + 114 * color[2];
  return luma >= 128 * 1000 ? kBlack : kWhite;
}

void fill(PaletteChart& chart, int x, int y, int w, int h, const Rgb& color) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      unsigned char* out = &chart.rgba[(static_cast<std::size_t>(row) * chart.width + column) * 4];
      out[0] = color[0];
      out[1] = color[1];
      out[2] = color[2];
      out[3] = 255;
    }
  }
}

std::string colorCode(const Rgb& color, bool background) {
  return std::string(background ? "\x1b[48;2;" : "\x1b[38;2;") + std::to_string(color[0]) + ';' +
         std::to_string(color[1]) + ';' + std::to_string(color[2]) + 'm';
}

}  // namespace

char paletteMark(int index) {
  if (suitRecolours(index)) return 'S';
  if (partialKeeps(index)) return 'P';
  return ' ';
}

std::string paletteLegend() {
  return "S: Suit recolours " + rangesOf(suitRecolours) + ".  S and P: Partial keeps " +
         rangesOf(partialKeeps) + ".";
}

PaletteChart drawPaletteChart(const Palette& palette) {
  PaletteChart chart;
  chart.width = kChartColumns * kChartCellWidth;
  chart.height = 256 / kChartColumns * kChartCellHeight + kLegendHeight;
  chart.rgba.assign(static_cast<std::size_t>(chart.width) * chart.height * 4, 0);
  fill(chart, 0, 0, chart.width, chart.height, kBackground);
  for (int index = 0; index < 256; ++index) {
    const int x = index % kChartColumns * kChartCellWidth;
    const int y = index / kChartColumns * kChartCellHeight;
    const Rgb& color = palette[static_cast<std::size_t>(index)];
    fill(chart, x, y, kChartCellWidth - kChartGutter, kChartCellHeight - kChartGutter, color);
    const Rgb& ink = textColorOn(color);
    drawText(chart.rgba, chart.width, x + 3, y + 3, std::to_string(index), kTextScale, ink);
    if (const char mark = paletteMark(index); mark != ' ') {
      drawText(chart.rgba, chart.width, x + 3, y + 4 + (kGlyphHeight + 1) * kTextScale,
               std::string(1, mark), kTextScale, ink);
    }
  }
  drawText(chart.rgba, chart.width, 4, 256 / kChartColumns * kChartCellHeight + 6, paletteLegend(),
           kTextScale, kWhite);
  return chart;
}

std::string terminalPaletteChart(const Palette& palette) {
  std::string text;
  for (int row = 0; row < 256 / kChartColumns; ++row) {
    for (int column = 0; column < kChartColumns; ++column) {
      const int index = row * kChartColumns + column;
      const Rgb& color = palette[static_cast<std::size_t>(index)];
      char cell[8];
      std::snprintf(cell, sizeof cell, "%c%3d", paletteMark(index), index);
      text += colorCode(textColorOn(color), false) + colorCode(color, true) + cell;
    }
    text += "\x1b[0m\n";
  }
  text += paletteLegend() + "\n";
  return text;
}

}  // namespace huevox::mapper
