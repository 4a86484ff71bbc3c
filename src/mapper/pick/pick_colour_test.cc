/*
 * Checks the picker's colour arithmetic from both ends: conversion to hue, saturation and
 * lightness and back, then the mapping of a colour to an index from 16 to 255 and of that index to
 * its colour. Fixed examples pin exact values, while loops cover a grid of RGB colours, ramps of
 * game colours and the whole index range. The ramp test measures hue and chroma in OKLab with the
 * helpers from paint.h, so it judges the drawn colour and not just its index.
 */
#include "mapper/pick/pick_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mapper/paint/paint.h"

namespace huevox::mapper {
namespace {

TEST(PickColour, HueSaturationAndLightnessGiveTheColourBack) {
  // Steps of 15 reach both 0 and 255 (17 x 15), so black, white and the pure colours are among the
  // 18 x 18 x 18 samples.
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        const Rgb rgb{static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                      static_cast<unsigned char>(b)};
        EXPECT_EQ(rgbOf(hslOf(rgb)), rgb) << hexText(rgb);
      }
    }
  }
  const Hsl red = hslOf({255, 0, 0});
  EXPECT_DOUBLE_EQ(red.hue, 0);
  EXPECT_DOUBLE_EQ(red.saturation, 1);
  EXPECT_DOUBLE_EQ(red.lightness, 0.5);
  // A quarter of the way from red to yellow: 0.25 x 255 = 63.75, which must round to 64 (40 in
  // hex), since cutting it off would give 3F.
  EXPECT_EQ(hexText(rgbOf({15, 1, 0.5})), "#FF4000");
  EXPECT_EQ(hexText(rgbOf({345, 1, 0.5})), "#FF0040");
  EXPECT_EQ(hexText(rgbOf({0, 0, 1})), "#FFFFFF");
}

TEST(PickColour, TheNearestOf256IsInTheCubeOrTheGreys) {
  // A cube index is 16 + 36r + 6g + b with steps from 0 to 5: {95, 135, 175} is steps 1, 2, 3, so
  // 16 + 36 + 12 + 3 = 67. White is 231 because the greys end at 238.
  const std::pair<Rgb, int> cases[] = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},
      {{95, 135, 175}, 67},   {{128, 128, 128}, 244}, {{8, 8, 8}, 232},
      {{238, 238, 238}, 255}, {{100, 0, 0}, 52},      {{0, 250, 60}, 46},
  };
  for (const auto& [rgb, index] : cases) EXPECT_EQ(nearestOf256(rgb), index) << hexText(rgb);
}

// Takes the shorter way round the circle: 350 and 10 differ by 340, which gives 20.
double hueApart(double x, double y) {
  const double d = std::fabs(x - y);
  return d > 180 ? 360 - d : d;
}

Rgb rgbOfValue(std::uint32_t value) {
  return {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value)};
}

// The player's colours in the Doom palette (Freedoom's is the same here):
// without 24-bit colour each is drawn as a colour of its own hue, never as
// a grey, where the nearest by distance alone gives the dark greens and
// browns as greys 235 to 238.
TEST(PickColour, TheNearestOf256KeepsTheHueOfThePlayersColours) {
  struct Ramp {
    const char* name;
    std::vector<std::uint32_t> colours;
  };
  const Ramp ramps[] = {
      {"suit 112-127",
       {0x77FF6F, 0x6FEF67, 0x67DF5F, 0x5FCF57, 0x5BBF4F, 0x53AF47, 0x4B9F3F, 0x439337, 0x3F832F,
        0x37732B, 0x2F6323, 0x27531B, 0x1F4317, 0x17330F, 0x13230B, 0x0B1707}},
      {"browns 64-79 (player 3)",
       {0xBF7B4B, 0xB37347, 0xAB6F43, 0xA36B3F, 0x9B633B, 0x8F5F37, 0x875733, 0x7F532F, 0x774F2B,
        0x6B4727, 0x5F4323, 0x533F1F, 0x4B371B, 0x3F2F17, 0x332B13, 0x2B230F}},
      {"reds 32-47 (player 4)",
       {0x9B3333, 0x972F2F, 0x8F2B2B, 0x8B2323, 0x831F1F, 0x7F1B1B, 0x771717, 0x731313, 0x6B0F0F,
        0x670B0B, 0x5F0707, 0x5B0707, 0x530707, 0x4F0000, 0x470000, 0x430000}},
      {"skin 48-63",
       {0xFFEBDF, 0xFFE3D3, 0xFFDBC7, 0xFFD3BB, 0xFFCFB3, 0xFFC7A7, 0xFFBF9B, 0xFFBB93, 0xFFB383,
        0xF7AB7B, 0xEFA373, 0xE79B6B, 0xDF9363, 0xD78B5B, 0xCF8353, 0xCB7F4F}},
      {"leather 128-151",
       {0xBFA78F, 0xB79F87, 0xAF977F, 0xA78F77, 0x9F876F, 0x9B7F6B, 0x937B63, 0x8B735B,
        0x836B57, 0x7B634F, 0x775F4B, 0x6F5743, 0x67533F, 0x5F4B37, 0x574333, 0x533F2F,
        0x9F8363, 0x8F7753, 0x836B4B, 0x775F3F, 0x675333, 0x5B472B, 0x4F3B23, 0x43331B}},
  };
  // Counts the colours that get past the chroma test, so that the loop can't succeed by skipping
  // nearly all 88.
  int checked = 0;
  for (const Ramp& ramp : ramps) {
    for (const std::uint32_t value : ramp.colours) {
      const Rgb rgb = rgbOfValue(value);
      const Lab wanted = toOklab(rgb);
      // Below this chroma nearestOf256 may answer with a grey, whose hue means nothing.
      if (chromaOf(wanted) < 0.03) continue;
      ++checked;
      const int index = nearestOf256(rgb);
      // Stops the test here, since colourOf256 is defined only for 16 to 255.
      ASSERT_GE(index, 16);
      ASSERT_LE(index, 255);
      const Lab drawn = toOklab(colourOf256(index));
      EXPECT_LT(index, 232) << ramp.name << " " << hexText(rgb) << ": a grey";
      // The cube holds greys of its own below 232, such as 16 and 231, which the index check alone
      // would let through.
      EXPECT_GE(chromaOf(drawn), 0.03) << ramp.name << " " << hexText(rgb) << " as " << index;
      EXPECT_LE(hueApart(hueOf(drawn), hueOf(wanted)), 30.0)
          << ramp.name << " " << hexText(rgb) << " as " << index;
    }
  }
  // The table is of coloured colours: almost all of them are checked.
  EXPECT_GE(checked, 80);
  // A grey stays a grey, or the cube's own grey.
  const Lab grey = toOklab(colourOf256(nearestOf256({0x77, 0x77, 0x77})));
  EXPECT_LT(chromaOf(grey), 0.01);
}

TEST(PickColour, TheColoursOf256AreXtermsCubeAndGreys) {
  EXPECT_EQ(colourOf256(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(colourOf256(67), (Rgb{95, 135, 175}));
  EXPECT_EQ(colourOf256(231), (Rgb{255, 255, 255}));
  EXPECT_EQ(colourOf256(232), (Rgb{8, 8, 8}));
  EXPECT_EQ(colourOf256(255), (Rgb{238, 238, 238}));
  // This round trip works because no grey (8, 18, up to 238) equals a cube colour, so each index
  // has a colour of its own.
  for (int index = 16; index < 256; ++index) EXPECT_EQ(nearestOf256(colourOf256(index)), index);
}

}  // namespace
}  // namespace huevox::mapper
