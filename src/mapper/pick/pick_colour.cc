#include "mapper/pick/pick_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace huevox::mapper {
namespace {

// The levels of the 6 x 6 x 6 cube, as xterm sets them.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int nearestCubeStep(int channel) {
  int best = 0;
  for (int step = 1; step < 6; ++step) {
    if (std::abs(kCubeLevels[static_cast<std::size_t>(step)] - channel) <
        std::abs(kCubeLevels[static_cast<std::size_t>(best)] - channel)) {
      best = step;
    }
  }
  return best;
}

int distance2(const Rgb& rgb, int r, int g, int b) {
  return (rgb[0] - r) * (rgb[0] - r) + (rgb[1] - g) * (rgb[1] - g) + (rgb[2] - b) * (rgb[2] - b);
}

unsigned char channelOf(double value) {
  return static_cast<unsigned char>(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

}  // namespace

Hsl hslOf(const Rgb& rgb) {
  const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  Hsl hsl;
  hsl.lightness = (high + low) / 2;
  const double chroma = high - low;
  if (chroma <= 0) return hsl;
  hsl.saturation = chroma / (1 - std::abs(2 * hsl.lightness - 1));
  double hue = 0;
  if (high == r) {
    hue = std::fmod((g - b) / chroma + 6, 6);
  } else if (high == g) {
    hue = (b - r) / chroma + 2;
  } else {
    hue = (r - g) / chroma + 4;
  }
  hsl.hue = hue * 60;
  return hsl;
}

Rgb rgbOf(const Hsl& hsl) {
  const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
  const double sector = std::fmod(hsl.hue / 60, 6);
  const double x = chroma * (1 - std::abs(std::fmod(sector, 2) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(sector)) {
    case 0:
      r = chroma, g = x;
      break;
    case 1:
      r = x, g = chroma;
      break;
    case 2:
      g = chroma, b = x;
      break;
    case 3:
      g = x, b = chroma;
      break;
    case 4:
      r = x, b = chroma;
      break;
    default:
      r = chroma, b = x;
      break;
  }
  const double m = hsl.lightness - chroma / 2;
  return {channelOf(r + m), channelOf(g + m), channelOf(b + m)};
}

std::string hexText(const Rgb& rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return text;
}

int nearestOf256(const Rgb& rgb) {
  const int r = nearestCubeStep(rgb[0]), g = nearestCubeStep(rgb[1]), b = nearestCubeStep(rgb[2]);
  const int cube = 16 + 36 * r + 6 * g + b;
  const int cubeDistance =
      distance2(rgb, kCubeLevels[static_cast<std::size_t>(r)],
                kCubeLevels[static_cast<std::size_t>(g)], kCubeLevels[static_cast<std::size_t>(b)]);
  // The greys are 8, 18, ..., 238.
  const int average = (rgb[0] + rgb[1] + rgb[2]) / 3;
  const int grey = std::clamp((average - 8 + 5) / 10, 0, 23);
  const int level = 8 + 10 * grey;
  return distance2(rgb, level, level, level) < cubeDistance ? 232 + grey : cube;
}

}  // namespace huevox::mapper
