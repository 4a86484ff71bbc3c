#include "mapper/pick/pick_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "mapper/paint/paint.h"

namespace huevox::mapper {
namespace {

// The levels of the 6 x 6 x 6 cube, as xterm sets them.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

}  // namespace

// The cube, then the greys 8, 18, ..., 238.
Rgb colourOf256(int index) {
  if (index >= 232) {
    const auto level = static_cast<unsigned char>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  const int cube = index - 16;
  return {static_cast<unsigned char>(kCubeLevels[static_cast<std::size_t>(cube / 36)]),
          static_cast<unsigned char>(kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)]),
          static_cast<unsigned char>(kCubeLevels[static_cast<std::size_t>(cube % 6)])};
}

namespace {

// A colour is drawn as coloured, not grey, from this chroma, and keeps
// its hue within this many degrees.
constexpr double kColouredChroma = 0.03;
constexpr double kHueKept = 30.0;

double hueApart(double x, double y) {
  const double d = std::fabs(x - y);
  return d > 180 ? 360 - d : d;
}

double labDistance2(const Lab& x, const Lab& y) {
  return (x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
}

int searchNearestOf256(const Rgb& rgb) {
  static const std::array<Lab, 240> labs = [] {
    std::array<Lab, 240> all{};
    for (int i = 0; i < 240; ++i) all[static_cast<std::size_t>(i)] = toOklab(colourOf256(16 + i));
    return all;
  }();
  const Lab wanted = toOklab(rgb);
  const bool coloured = chromaOf(wanted) >= kColouredChroma;
  // Pass 0 keeps the hue; pass 1, for a hue that no colour keeps, takes
  // any colour that is no grey; a grey takes the nearest of all.
  for (int pass = coloured ? 0 : 2; pass < 3; ++pass) {
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < 240; ++i) {
      const Lab& lab = labs[static_cast<std::size_t>(i)];
      if (pass < 2 && chromaOf(lab) < kColouredChroma) continue;
      if (pass == 0 && hueApart(hueOf(lab), hueOf(wanted)) > kHueKept) continue;
      const double distance = labDistance2(lab, wanted);
      if (best < 0 || distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    if (best >= 0) return 16 + best;
  }
  return 16;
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
  // A screen holds few colours (the palette's and the panel's), each met at
  // many cells.
  static std::unordered_map<std::uint32_t, int> found;
  const std::uint32_t key =
      static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
  const auto known = found.find(key);
  if (known != found.end()) return known->second;
  const int index = searchNearestOf256(rgb);
  found.emplace(key, index);
  return index;
}

}  // namespace huevox::mapper
