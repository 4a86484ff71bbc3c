#include "mapper/paint/paint_look.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "recolour/pixel_map.h"

namespace huevox::mapper {
namespace {

// Hues by where they begin, in OKLab degrees, round the circle from pink.
struct HueWord {
  double from;
  const char* word;
};
constexpr HueWord kHueWords[] = {{0, "pink"},    {10, "red"},     {41, "orange"},
                                 {80, "yellow"}, {126, "green"},  {170, "cyan"},
                                 {230, "blue"},  {287, "purple"}, {340, "pink"}};

const char* hueWord(double hue) {
  const char* word = kHueWords[0].word;
  for (const HueWord& step : kHueWords) {
    if (hue >= step.from) word = step.word;
  }
  return word;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    text += i == 0 ? "" : i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text;
}

// The names of the suit's new colours that hold most of its pixels, the
// most first: at most three, enough for three quarters of them.
std::string suitLook(const SuitRamp& ramp, const Palette& palette, const PixelCounts& counts) {
  std::map<std::string, std::int64_t> byName;
  std::int64_t total = 0;
  for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
    const std::int64_t pixels = counts[static_cast<std::size_t>(ramp.shades[k])];
    byName[colourName(toOklab(palette[static_cast<std::size_t>(ramp.ramp[k])]))] += pixels;
    total += pixels;
  }
  std::vector<std::pair<std::string, std::int64_t>> names(byName.begin(), byName.end());
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });
  std::vector<std::string> words;
  std::int64_t told = 0;
  for (const auto& [name, pixels] : names) {
    if (words.size() == 3 || (!words.empty() && 4 * told >= 3 * total)) break;
    words.push_back(name);
    told += pixels;
  }
  return listed(words);
}

}  // namespace

PixelCounts basePixelCounts(std::span<const unsigned char> file,
                            const std::vector<PlayerSprite>& sprites) {
  PixelCounts counts{};
  for (const PlayerSprite& sprite : sprites) {
    if (sprite.sharesData) continue;
    for (const SpritePost& post : sprite.posts) {
      for (int i = 0; i < post.length; ++i) {
        ++counts[file[static_cast<std::size_t>(post.pixelOffset + i)]];
      }
    }
  }
  return counts;
}

PixelCounts mapPixelCounts(std::span<const unsigned char> map) {
  PixelCounts counts{};
  for (std::size_t at = 0; at + kRecordSize <= map.size(); at += kRecordSize) {
    const PixelMapRecord record = decodeRecord(&map[at]);
    if (record.position > 0 && record.storedColor > 0) ++counts[record.storedColor - 1u];
  }
  return counts;
}

std::string colourName(const Lab& lab) {
  if (chromaOf(lab) < 0.03) {
    if (lab.l < 0.25) return "black";
    if (lab.l > 0.9) return "white";
    return lab.l < 0.45 ? "dark grey" : lab.l > 0.75 ? "light grey" : "grey";
  }
  const std::string word = hueWord(hueOf(lab));
  if (lab.l < 0.55 && word == "orange") return "brown";
  if (lab.l < 0.55 && word == "yellow") return "olive";
  if (lab.l < 0.4) return "dark " + word;
  return lab.l > 0.75 ? "light " + word : word;
}

double shareInHue(const SuitRamp& ramp, const PaintColour& colour, const Palette& palette,
                  const PixelCounts& counts) {
  const double hue = hueOf(toOklab(colour.rgb));
  std::int64_t total = 0, inHue = 0;
  for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
    const std::int64_t pixels = counts[static_cast<std::size_t>(ramp.shades[k])];
    total += pixels;
    if (readsAsHue(toOklab(palette[static_cast<std::size_t>(ramp.ramp[k])]), hue)) {
      inHue += pixels;
    }
  }
  return total > 0 ? static_cast<double>(inHue) / static_cast<double>(total) : 1.0;
}

std::optional<std::string> paintWarning(const PaintColour& colour, Coverage coverage,
                                        const Palette& palette, const PixelCounts& counts) {
  const Lab chosen = toOklab(colour.rgb);
  if (colour.engineRamp || chromaOf(chosen) < 0.03) return std::nullopt;
  const SuitRamp ramp = suitRamp(colour, coverage, palette);
  if (ramp.shades.empty()) return std::nullopt;
  const std::string hue = hueWord(hueOf(chosen));
  const std::string look = suitLook(ramp, palette, counts);
  if (2 * shareInHue(ramp, colour, palette, counts) <= 1.0) {
    return "this palette has no " + hue + "; the suit will be " + look;
  }
  if (2 * ramp.kept >= 1.0) return std::nullopt;
  const std::set<int> distinct(ramp.ramp.begin(), ramp.ramp.end());
  const std::string end = ramp.darkRaised ? "dark " : ramp.lightLowered ? "light " : "";
  // Where the suit's look is named by the very words the palette would lack
  // (its few purples are all "dark purple"), the shades are what it lacks.
  const bool named = !end.empty() && look.find(end + hue) == std::string::npos;
  const std::string lacks = named ? "no " + end + hue : "few shades of " + hue;
  const std::string shades = distinct.size() == 1 ? " shade for its " : " shades for its ";
  return "this palette has " + lacks + "; the suit will be " + look + ", in " +
         std::to_string(distinct.size()) + shades + std::to_string(ramp.shades.size());
}

std::vector<std::string> paintWarnings(const PaintChoice& choice, const Palette& palette,
                                       const PixelCounts& counts) {
  std::vector<std::string> warnings;
  for (const PaintColour* colour : {&choice.first, choice.second ? &*choice.second : nullptr}) {
    if (colour == nullptr) continue;
    if (auto warning = paintWarning(*colour, choice.coverage, palette, counts)) {
      warnings.push_back(choice.second ? colour->label + ": " + *warning : *warning);
    }
  }
  return warnings;
}

}  // namespace huevox::mapper
