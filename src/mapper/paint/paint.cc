// The matching is done in OKLab (Björn Ottosson, 2020). Its lightness
// follows what the eye sees far better than an average of red, green and
// blue; unlike CIELAB it keeps the hue of a saturated blue as the blue
// grows darker (CIELAB's dark blues drift towards purple), and the Doom
// palette's blue ramp is one a paint must find; a Euclidean distance in it
// is a fair measure of a small difference; and it takes two small matrices
// and a cube root, with no white point to choose. Since OKLab is linear in the cube roots of
// linear light, a colour under dimmer light is the same colour's OKLab
// point scaled towards black: a shade of the base that is s times as light
// as the suit's lightest shade asks for the chosen colour scaled by s.
#include "mapper/paint/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/files.h"
#include "recolour/coverage.h"
#include "services/text.h"

namespace huevox::mapper {
namespace {

// The engines translate the suit's 16 shades, 112 to 127, and only those.
constexpr int kEngineSuitFirst = 112;
constexpr int kEngineSuitShades = 16;

// The cost of giving two neighbouring shades of the suit one index: the
// square of a distance a little larger than between two steps of a ramp,
// so a ramp keeps its steps unless the palette has no step to give.
constexpr double kRepeatCost = 0.03 * 0.03;

double linearLight(unsigned char channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double distance2(const Lab& x, const Lab& y) {
  return (x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
}

Lab scaled(const Lab& lab, double s) {
  return {lab.l * s, lab.a * s, lab.b * s};
}

const CoverageRule& suitRule() {
  return *findCoverage(Coverage::Suit);
}

// The lightness that stands for the chosen colour itself: the lightest of
// the suit's shades.
double referenceLightness(const std::array<Lab, 256>& lab) {
  const CoverageRule& suit = suitRule();
  double lightest = 0;
  for (int base = suit.low; base <= suit.high; ++base) {
    lightest = std::max(lightest, lab[static_cast<std::size_t>(base)].l);
  }
  return lightest > 0 ? lightest : 1.0;
}

int nearestIndex(const Lab& target, const std::array<Lab, 256>& lab) {
  int best = 0;
  double bestCost = std::numeric_limits<double>::infinity();
  for (int index = 0; index < 256; ++index) {
    const double cost = distance2(target, lab[static_cast<std::size_t>(index)]);
    if (cost < bestCost) {
      best = index;
      bestCost = cost;
    }
  }
  return best;
}

// Indexes for `targets` (in order from the lightest base shade down) whose
// lightness never rises along the list, nearest in sum, a repeated index
// costing kRepeatCost: a ramp keeps its order and, where the palette has
// the steps, its steps.
std::vector<int> orderedRamp(const std::vector<Lab>& targets, const std::array<Lab, 256>& lab,
                             const std::vector<int>& allowed) {
  std::vector<int> byLightness = allowed;
  std::stable_sort(byLightness.begin(), byLightness.end(), [&](int x, int y) {
    return lab[static_cast<std::size_t>(x)].l > lab[static_cast<std::size_t>(y)].l;
  });
  const std::size_t n = targets.size();
  const std::size_t count = byLightness.size();
  constexpr double kNone = std::numeric_limits<double>::infinity();
  // cost[k][j]: the least sum for targets 0..k with target k given
  // byLightness[j]; from[k][j]: the j of target k - 1 on that path.
  std::vector<std::vector<double>> cost(n, std::vector<double>(count));
  std::vector<std::vector<int>> from(n, std::vector<int>(count));
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t j = 0; j < count; ++j) {
      const double own = distance2(targets[k], lab[static_cast<std::size_t>(byLightness[j])]);
      if (k == 0) {
        cost[k][j] = own;
        from[k][j] = -1;
        continue;
      }
      // The shade before is at least as light: it stands at or before j.
      double best = kNone;
      int bestFrom = -1;
      for (std::size_t i = 0; i <= j; ++i) {
        const double step = cost[k - 1][i] + (i == j ? kRepeatCost : 0.0);
        if (step < best) {
          best = step;
          bestFrom = static_cast<int>(i);
        }
      }
      cost[k][j] = best + own;
      from[k][j] = bestFrom;
    }
  }
  std::vector<int> ramp(n);
  if (n == 0 || count == 0) return ramp;
  std::size_t j = static_cast<std::size_t>(
      std::min_element(cost[n - 1].begin(), cost[n - 1].end()) - cost[n - 1].begin());
  for (std::size_t k = n; k-- > 0;) {
    ramp[k] = byLightness[j];
    if (k > 0) j = static_cast<std::size_t>(from[k][j]);
  }
  return ramp;
}

// A colour reads as a hue when it is clearly coloured and within this many
// degrees of it. Clearly coloured is a chroma of at least 0.03 (below it
// the eye sees grey) and at least 0.13 of the colour's lightness: chroma
// over lightness is how saturated a colour looks, and a fixed floor alone
// lets the Doom palette's grey-greens (#7B7F63 to #2F371F, 0.07 to 0.128)
// pass for yellow, while its own brown ramp, which the engines give player
// 3, stays clearly brown down to its darkest shade (0.135).
constexpr double kHueTolerance = 30.0;
constexpr double kClearChroma = 0.03;
constexpr double kClearSaturation = 0.13;

// The palette holds a hue over a span of lightness where the colours that
// read as it are no further apart than this: a lone dark colour at the far
// edge of the hue (Doom's dark greens for yellow) is no ramp to move into.
constexpr double kHeldStep = 0.15;

double hueDistance(double x, double y) {
  const double d = std::fabs(x - y);
  return std::min(d, 360.0 - d);
}

// Of `holding`, the colours of the span of lightness that has the one
// nearest `lightness`: along them by lightness, no step larger than
// kHeldStep.
std::vector<int> heldSpan(std::vector<int> holding, const std::array<Lab, 256>& lab,
                          double lightness) {
  if (holding.empty()) return holding;
  const auto l = [&](int index) { return lab[static_cast<std::size_t>(index)].l; };
  std::stable_sort(holding.begin(), holding.end(), [&](int x, int y) { return l(x) > l(y); });
  std::size_t first = 0;
  for (std::size_t k = 1; k < holding.size(); ++k) {
    if (std::fabs(l(holding[k]) - lightness) < std::fabs(l(holding[first]) - lightness)) first = k;
  }
  std::size_t last = first;
  while (first > 0 && l(holding[first - 1]) - l(holding[first]) <= kHeldStep) --first;
  while (last + 1 < holding.size() && l(holding[last]) - l(holding[last + 1]) <= kHeldStep) ++last;
  return {holding.begin() + static_cast<std::ptrdiff_t>(first),
          holding.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

// The suit's shades as one ramp, lightest first, and the indexes they get.
// Where the palette holds the chosen hue (colours that read as it), the
// ramp takes only those of the span nearest the chosen colour's lightness
// (`heldSpan`), its lightness moved into theirs: the lightest
// shade at the chosen colour's lightness or the nearest they have, the
// darkest as much darker as the suit's own, or as dark as they go. Else
// each shade keeps its lightness and takes the nearest colour.
SuitRamp suitRampOf(const PaintColour& colour, const std::vector<int>& shades,
                    const std::array<Lab, 256>& lab) {
  SuitRamp result;
  result.shades = shades;
  std::stable_sort(result.shades.begin(), result.shades.end(), [&](int x, int y) {
    return lab[static_cast<std::size_t>(x)].l > lab[static_cast<std::size_t>(y)].l;
  });
  const Lab chosen = toOklab(colour.rgb);
  std::vector<int> holding, every;
  for (int index = 0; index < 256; ++index) {
    every.push_back(index);
    if (chromaOf(chosen) >= kClearChroma &&
        readsAsHue(lab[static_cast<std::size_t>(index)], hueOf(chosen))) {
      holding.push_back(index);
    }
  }
  result.hueHeld = !holding.empty();
  if (result.shades.empty()) return result;
  const double reference = referenceLightness(lab);
  const double lightest = lab[static_cast<std::size_t>(result.shades.front())].l;
  const double darkest = lab[static_cast<std::size_t>(result.shades.back())].l;
  double high = chosen.l * lightest / reference, low = chosen.l * darkest / reference;
  holding = heldSpan(holding, lab, high);
  const double natural = high - low;
  if (result.hueHeld) {
    double least = 1, most = 0;
    for (int index : holding) {
      least = std::min(least, lab[static_cast<std::size_t>(index)].l);
      most = std::max(most, lab[static_cast<std::size_t>(index)].l);
    }
    result.lightLowered = high > most;
    high = std::clamp(high, least, most);
    result.darkRaised = low < least;
    low = std::clamp(std::max(low, least), least, high);
  }
  result.kept = natural > 0 ? (high - low) / natural : 1.0;
  std::vector<Lab> targets;
  for (int base : result.shades) {
    const double l = lab[static_cast<std::size_t>(base)].l;
    const double at = lightest > darkest ? (l - darkest) / (lightest - darkest) : 1.0;
    targets.push_back(scaled(chosen, chosen.l > 0 ? (low + (high - low) * at) / chosen.l : 0.0));
  }
  result.ramp = orderedRamp(targets, lab, result.hueHeld ? holding : every);
  return result;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lowered(std::string_view text) {
  return toLower(text);
}

}  // namespace

std::vector<NamedColour> namedColours() {
  return {
      {"red", {255, 0, 0}, std::nullopt},
      {"orange", {255, 128, 0}, std::nullopt},
      {"yellow", {255, 255, 0}, std::nullopt},
      {"green", {32, 200, 32}, std::nullopt},
      {"cyan", {0, 255, 255}, std::nullopt},
      {"blue", {32, 64, 255}, std::nullopt},
      {"purple", {144, 48, 208}, std::nullopt},
      {"pink", {255, 128, 192}, std::nullopt},
      {"brown", {139, 90, 43}, std::nullopt},
      {"white", {255, 255, 255}, std::nullopt},
      {"gray", {160, 160, 160}, std::nullopt},
      {"grey", {160, 160, 160}, std::nullopt},
      // Not quite black, so that the folds still show.
      {"black", {48, 48, 48}, std::nullopt},
      // The engines' own colours of players 2 to 4: indigo, brown, red.
      {"player2", {}, 96},
      {"player3", {}, 64},
      {"player4", {}, 32},
  };
}

std::optional<PaintColour> readPaintColour(std::string_view text, const Palette& palette,
                                           std::string& error) {
  PaintColour colour;
  colour.label = std::string(text);
  if (!text.empty() && text[0] == '#') {
    if (text.size() == 7) {
      bool hex = true;
      for (std::size_t i = 0; i < 3; ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        hex = hex && high >= 0 && low >= 0;
        if (hex) colour.rgb[i] = static_cast<unsigned char>(high * 16 + low);
      }
      if (hex) return colour;
    }
    error = quotedWord(text) + " is no colour: #RRGGBB takes six hexadecimal digits";
    return std::nullopt;
  }
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (text.size() <= 3 && std::stoi(std::string(text)) <= 255) {
      colour.rgb = palette[static_cast<std::size_t>(std::stoi(std::string(text)))];
      return colour;
    }
    error = quotedWord(text) + " is no colour: a palette index is 0 to 255";
    return std::nullopt;
  }
  const std::string name = lowered(text);
  for (const NamedColour& named : namedColours()) {
    if (name != named.name) continue;
    colour.engineRamp = named.engineRamp;
    colour.rgb =
        named.engineRamp ? palette[static_cast<std::size_t>(*named.engineRamp)] : named.rgb;
    return colour;
  }
  std::string names;
  for (const NamedColour& named : namedColours()) {
    names += names.empty() ? "" : ", ";
    names += named.name;
  }
  error = quotedWord(text) + " is no colour: give #RRGGBB, a palette index (0 to 255) or " + names;
  return std::nullopt;
}

std::optional<Coverage> readCoverageLetter(std::string_view text) {
  if (text.size() != 1) return std::nullopt;
  const char letter = platform::upperCaseLetter(text[0]);
  const CoverageRule* rule = coverageOfLetter(letter);
  if (rule == nullptr) return std::nullopt;
  return rule->value;
}

Lab toOklab(const Rgb& rgb) {
  const double r = linearLight(rgb[0]);
  const double g = linearLight(rgb[1]);
  const double b = linearLight(rgb[2]);
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double hueOf(const Lab& lab) {
  const double degrees = std::atan2(lab.b, lab.a) * 180.0 / 3.14159265358979323846;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

double chromaOf(const Lab& lab) {
  return std::hypot(lab.a, lab.b);
}

bool readsAsHue(const Lab& lab, double hue) {
  const double chroma = chromaOf(lab);
  return chroma >= kClearChroma && chroma >= kClearSaturation * lab.l &&
         hueDistance(hueOf(lab), hue) <= kHueTolerance;
}

std::vector<int> suitShadesOf(const PaintColour& colour, Coverage coverage) {
  std::vector<int> shades;
  const CoverageRule& suit = suitRule();
  for (int base = suit.low; base <= suit.high; ++base) {
    const bool engine = colour.engineRamp && base >= kEngineSuitFirst &&
                        base < kEngineSuitFirst + kEngineSuitShades;
    if (paintRecolours(coverage, base) && !engine) shades.push_back(base);
  }
  return shades;
}

SuitRamp suitRamp(const PaintColour& colour, Coverage coverage, const Palette& palette) {
  std::array<Lab, 256> lab{};
  for (std::size_t i = 0; i < 256; ++i) lab[i] = toOklab(palette[i]);
  return suitRampOf(colour, suitShadesOf(colour, coverage), lab);
}

PaintTable paintTable(const PaintColour& colour, Coverage coverage, const Palette& palette) {
  std::array<Lab, 256> lab{};
  for (std::size_t i = 0; i < 256; ++i) lab[i] = toOklab(palette[i]);
  const double reference = referenceLightness(lab);
  const Lab chosen = toOklab(colour.rgb);
  const CoverageRule& suit = suitRule();
  // The colour under the light of base index `base`.
  const auto target = [&](int base) {
    return scaled(chosen, lab[static_cast<std::size_t>(base)].l / reference);
  };

  PaintTable table{};
  std::vector<int> suitShades;
  for (int base = 0; base < 256; ++base) {
    const auto at = static_cast<std::size_t>(base);
    table[at] = static_cast<unsigned char>(base);
    if (!paintRecolours(coverage, base)) continue;
    if (colour.engineRamp && base >= kEngineSuitFirst &&
        base < kEngineSuitFirst + kEngineSuitShades) {
      table[at] = static_cast<unsigned char>(*colour.engineRamp + base - kEngineSuitFirst);
    } else if (inCoverageRange(suit, base)) {
      suitShades.push_back(base);
    } else {
      table[at] = static_cast<unsigned char>(nearestIndex(target(base), lab));
    }
  }
  const SuitRamp ramp = suitRampOf(colour, suitShades, lab);
  for (std::size_t k = 0; k < ramp.shades.size(); ++k) {
    table[static_cast<std::size_t>(ramp.shades[k])] = static_cast<unsigned char>(ramp.ramp[k]);
  }
  return table;
}

RecolourPlan paintPlan(const PaintColour& colour, const PaintColour* second, Coverage coverage,
                       const Palette& palette) {
  RecolourPlan plan;
  plan.bytes[1] = paintTable(colour, coverage, palette);
  plan.bytes[0] = second != nullptr ? paintTable(*second, coverage, palette) : plan.bytes[1];
  return plan;
}

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : std::string(text) + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

bool readPaintChoice(const std::vector<std::string>& colours,
                     const std::optional<std::string>& coverage, const Palette& palette,
                     PaintChoice& choice, std::string& error) {
  if (colours.empty() || colours.size() > 2) {
    error = "a paint takes one colour, or two that alternate pixel by pixel";
    return false;
  }
  if (coverage) {
    const std::optional<Coverage> value = readCoverageLetter(*coverage);
    if (!value) {
      error = "--coverage takes A (all), P (partial) or S (suit), not " + quotedWord(*coverage);
      return false;
    }
    choice.coverage = *value;
  }
  auto first = readPaintColour(colours[0], palette, error);
  if (!first) return false;
  choice.first = *first;
  if (colours.size() == 2) {
    auto second = readPaintColour(colours[1], palette, error);
    if (!second) return false;
    choice.second = *second;
  }
  return true;
}

RecolourPlan planOfChoice(const PaintChoice& choice, const Palette& palette) {
  return paintPlan(choice.first, choice.second ? &*choice.second : nullptr, choice.coverage,
                   palette);
}

std::string paintChoiceText(const PaintChoice& choice) {
  const CoverageRule& rule = *findCoverage(choice.coverage);
  std::string text = choice.first.label;
  if (choice.second) text += " and " + choice.second->label + ", pixel by pixel,";
  if (rule.low == std::numeric_limits<int>::min()) return text + " on every pixel";
  const std::string range = std::to_string(rule.low) + "-" + std::to_string(rule.high);
  if (rule.recolourInside) {
    return text + " on the " + lowered(rule.name) + " (base colours " + range + ")";
  }
  return text + " on every pixel but base colours " + range + " (" + lowered(rule.name) + ")";
}

bool paintRecolours(Coverage coverage, int base) {
  return ruleTakesNewColor(*findCoverage(coverage), false, base);
}

}  // namespace huevox::mapper
