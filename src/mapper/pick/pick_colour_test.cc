#include "mapper/pick/pick_colour.h"

#include <gtest/gtest.h>

namespace huevox::mapper {
namespace {

TEST(PickColour, HueSaturationAndLightnessGiveTheColourBack) {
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
  EXPECT_EQ(hexText(rgbOf({15, 1, 0.5})), "#FF4000");
  EXPECT_EQ(hexText(rgbOf({345, 1, 0.5})), "#FF0040");
  EXPECT_EQ(hexText(rgbOf({0, 0, 1})), "#FFFFFF");
}

TEST(PickColour, TheNearestOf256IsInTheCubeOrTheGreys) {
  const std::pair<Rgb, int> cases[] = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},
      {{95, 135, 175}, 67},   {{128, 128, 128}, 244}, {{8, 8, 8}, 232},
      {{238, 238, 238}, 255}, {{100, 0, 0}, 52},      {{0, 250, 60}, 47},
  };
  for (const auto& [rgb, index] : cases) EXPECT_EQ(nearestOf256(rgb), index) << hexText(rgb);
}

}  // namespace
}  // namespace huevox::mapper
