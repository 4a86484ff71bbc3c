#include "mapper/paint/paint_look.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "recolour/coverage.h"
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

// The suit's new colours by name, each with its pixels (by `counts` of
// their base colours), the most first.
std::vector<std::pair<std::string, std::int64_t>> suitNames(const SuitRamp& ramp,
                                                            const Palette& palette,
                                                            const PixelCounts& counts) {
  std::map<std::string, std::int64_t> byName;
  for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
    const std::int64_t pixels = counts[static_cast<std::size_t>(ramp.shades[k])];
    byName[colourName(toOklab(palette[static_cast<std::size_t>(ramp.ramp[k])]))] += pixels;
  }
  std::vector<std::pair<std::string, std::int64_t>> names(byName.begin(), byName.end());
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });
  return names;
}

// A colour that the suit is given on fewer of its pixels than this share
// goes unsaid: a speck the eye does not see in the game.
constexpr double kSeenShare = 0.01;

// The names of the suit's new colours that 1% of its pixels or more hold,
// the most first (the most held alone where none does).
std::string suitLook(const SuitRamp& ramp, const Palette& palette, const PixelCounts& counts) {
  const auto names = suitNames(ramp, palette, counts);
  std::int64_t total = 0;
  for (const auto& name : names) total += name.second;
  std::vector<std::string> words;
  for (const auto& [name, pixels] : names) {
    if (words.empty() || static_cast<double>(pixels) >= kSeenShare * static_cast<double>(total)) {
      words.push_back(name);
    }
  }
  return listed(words);
}

// The name of `lab` without its "dark " or "light ": the colour asked for
// in the words of the suit's ("brown" for #5C3A1E, not "orange").
std::string familyName(const Lab& lab) {
  std::string name = colourName(lab);
  for (const std::string_view shade : {"dark ", "light "}) {
    if (name.starts_with(shade)) name.erase(0, shade.size());
  }
  return name;
}

double hueDistance(double x, double y) {
  const double d = std::fabs(x - y);
  return std::min(d, 360.0 - d);
}

// Hues further apart than this are two colours to the eye, not one shaded.
constexpr double kTwoHues = 40.0;

// Whether the suit's clearly coloured new colours that 1% of its pixels or
// more hold fall into two visibly different hues (Freedoom's pink: a
// magenta and a dusty rose, 50 degrees apart).
bool inTwoHues(const SuitRamp& ramp, const Palette& palette, const PixelCounts& counts) {
  std::int64_t total = 0;
  for (int base : ramp.shades) total += counts[static_cast<std::size_t>(base)];
  std::vector<double> hues;
  for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
    const auto pixels = static_cast<double>(counts[static_cast<std::size_t>(ramp.shades[k])]);
    const Lab lab = toOklab(palette[static_cast<std::size_t>(ramp.ramp[k])]);
    if (pixels < kSeenShare * static_cast<double>(total) || !readsAsHue(lab, hueOf(lab))) continue;
    for (const double hue : hues) {
      if (hueDistance(hue, hueOf(lab)) > kTwoHues) return true;
    }
    hues.push_back(hueOf(lab));
  }
  return false;
}

// The named colour (another than `colour`) whose suit's palette colours
// most of the pixels of `ramp` take, where they are more than half of them.
// The engines' player colours are left out: their ramps are the palette's
// own, which a suit of their hue is right to take.
std::optional<std::string> sharedWith(const PaintColour& colour, const SuitRamp& ramp,
                                      Coverage coverage, const Palette& palette,
                                      const PixelCounts& counts) {
  std::int64_t total = 0;
  for (int base : ramp.shades) total += counts[static_cast<std::size_t>(base)];
  std::optional<std::string> most;
  std::int64_t mostPixels = 0;
  for (const NamedColour& named : namedColours()) {
    if (named.engineRamp || named.rgb == colour.rgb) continue;
    const PaintColour other{std::string(named.name), named.rgb, std::nullopt};
    const PaintTable table = paintTable(other, coverage, palette);
    std::array<bool, 256> theirs{};
    for (int base : ramp.shades) theirs[table[static_cast<std::size_t>(base)]] = true;
    std::int64_t shared = 0;
    for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
      if (theirs[static_cast<std::size_t>(ramp.ramp[k])]) {
        shared += counts[static_cast<std::size_t>(ramp.shades[k])];
      }
    }
    if (2 * shared > total && shared > mostPixels) {
      most = other.label;
      mostPixels = shared;
    }
  }
  return most;
}

// The steps of lightness that the names of colours tell apart: black, dark
// grey, grey, light grey and white; or dark, plain and light for a colour
// with a hue.
int lightnessStep(double lightness, bool hued) {
  if (hued) return lightness < 0.4 ? 0 : lightness > 0.75 ? 2 : 1;
  return lightness < 0.25    ? 0
         : lightness < 0.45  ? 1
         : lightness <= 0.75 ? 2
         : lightness <= 0.9  ? 3
                             : 4;
}

// Whether the suit, weighed by its pixels, is two or more of those steps
// darker than the colour chosen: white that the suit's shading makes grey.
bool keptDark(const Lab& chosen, const SuitRamp& ramp, const Palette& palette,
              const PixelCounts& counts) {
  double sum = 0;
  std::int64_t total = 0;
  for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
    const std::int64_t pixels = counts[static_cast<std::size_t>(ramp.shades[k])];
    sum += static_cast<double>(pixels) * toOklab(palette[static_cast<std::size_t>(ramp.ramp[k])]).l;
    total += pixels;
  }
  if (total == 0) return false;
  const bool hued = chromaOf(chosen) >= 0.03;
  return lightnessStep(chosen.l, hued) - lightnessStep(sum / static_cast<double>(total), hued) >= 2;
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
  // A light red gone pale, as the palette's flesh tones are.
  if (word == "red" && lab.l >= 0.55 && chromaOf(lab) < 0.22 * lab.l) return "salmon";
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
  if (colour.engineRamp) return std::nullopt;
  const Lab chosen = toOklab(colour.rgb);
  const SuitRamp ramp = suitRamp(colour, coverage, palette);
  if (ramp.shades.empty()) return std::nullopt;
  const std::string look = suitLook(ramp, palette, counts);
  if (chromaOf(chosen) >= 0.03) {
    const std::string asked = familyName(chosen);
    if (2 * shareInHue(ramp, colour, palette, counts) <= 1.0 || inTwoHues(ramp, palette, counts)) {
      return "this palette has no " + asked + "; the suit will be " + look;
    }
    if (2 * ramp.kept < 1.0) {
      const std::set<int> distinct(ramp.ramp.begin(), ramp.ramp.end());
      const std::string end = ramp.darkRaised ? "dark " : ramp.lightLowered ? "light " : "";
      // Where the suit's look is named by the very words the palette would
      // lack (its few purples are all "dark purple"), the shades are what it
      // lacks.
      const bool named = !end.empty() && look.find(end + asked) == std::string::npos;
      const std::string lacks = named ? "no " + end + asked : "few shades of " + asked;
      const std::string shades = distinct.size() == 1 ? " shade for its " : " shades for its ";
      return "this palette has " + lacks + "; the suit will be " + look + ", in " +
             std::to_string(distinct.size()) + shades + std::to_string(ramp.shades.size());
    }
  }
  if (keptDark(chosen, ramp, palette, counts)) {
    return "the suit's shading keeps it dark: " + colour.label + " shows as " + look;
  }
  if (const auto other = sharedWith(colour, ramp, coverage, palette, counts)) {
    return "this palette gives " + colour.label + " mostly " + *other +
           "'s colours; the suit will be " + look;
  }
  return std::nullopt;
}

int mostShownIndex(const PaintTable& table, const PixelCounts& counts) {
  const CoverageRule& suit = *findCoverage(Coverage::Suit);
  std::array<std::int64_t, 256> pixels{};
  int most = table[static_cast<std::size_t>(suit.low)];
  for (int base = suit.low; base <= suit.high; ++base) {
    const unsigned char index = table[static_cast<std::size_t>(base)];
    pixels[index] += counts[static_cast<std::size_t>(base)];
    if (pixels[index] > pixels[static_cast<std::size_t>(most)]) most = index;
  }
  return most;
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
