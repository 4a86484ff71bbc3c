/*
 * Turns key presses into changes to a paint choice, and builds the shell command that would write
 * that choice. Picker::apply takes a key first: an open # entry gets it before anything else, then
 * arrows, then single characters, which fall through from the colour keys to the marine's keys.
 * Each handler changes the picker's state and returns a PickAction for the caller to act on. A
 * colour is held both as paint and as hue, saturation and lightness, and the two are replaced
 * together. The active index may be 1 only while a second colour exists, because activeColour
 * dereferences it.
 */
#include "mapper/pick/picker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files.h"
#include "recolour/coverage.h"
#include "services/text.h"

namespace huevox::mapper {
namespace {

// How far a key turns the colour: 24 hues round, 20 steps of saturation
// and of lightness from none to full; with Shift (or < and >), a degree of
// hue and 1% of lightness.
constexpr double kHueStep = 15;
constexpr double kSaturationStep = 0.05;
constexpr double kLightnessStep = 0.05;
constexpr double kFineHueStep = 1;
constexpr double kFineLightnessStep = 0.01;
// The longest text that the # entry takes ("#RRGGBB", a name, an index).
constexpr std::size_t kLongestTyped = 16;

constexpr unsigned char kLeft = 0x4B, kRight = 0x4D, kUp = 0x48, kDown = 0x50;

// The names that n and N step through: namedColours without a second name
// for the same colour ("grey" beside "gray").
const std::vector<NamedColour>& stepNames() {
  // Built at the first call and kept, so an index from nameIndex stays valid for stepped and
  // namedPickerColour.
  static const std::vector<NamedColour> names = [] {
    std::vector<NamedColour> kept;
    for (const NamedColour& named : namedColours()) {
      // Compares with the last kept name only, so two names of one colour must stand next to each
      // other in namedColours for the second to be left out.
      if (!kept.empty() && kept.back().rgb == named.rgb &&
          kept.back().engineRamp == named.engineRamp) {
        continue;
      }
      kept.push_back(named);
    }
    return kept;
  }();
  return names;
}

PickerColour pickerColour(const PaintColour& paint) {
  return {paint, hslOf(paint.rgb)};
}

// Every name in stepNames must be one that readPaintColour accepts with this palette: the result
// is dereferenced without a test and the error text is dropped.
PickerColour namedPickerColour(std::size_t index, const Palette& palette) {
  std::string unused;
  return pickerColour(*readPaintColour(stepNames()[index].name, palette, unused));
}

// The place of `colour` in stepNames(), or none where it is no name.
std::optional<std::size_t> nameIndex(const PickerColour& colour) {
  const std::vector<NamedColour>& names = stepNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (platform::equalsIgnoringCase(names[i].name, colour.paint.label)) return i;
  }
  return std::nullopt;
}

// Moves round the list in either direction. With no starting name, a forward step starts at -1 and
// lands on 0, and a backward step starts at count and lands on count - 1. Adding count before the
// second % is needed because -1 % count is -1 in C++, not count - 1.
std::size_t stepped(std::optional<std::size_t> from, int step) {
  const auto count = static_cast<int>(stepNames().size());
  const int start = from ? static_cast<int>(*from) : (step > 0 ? -1 : count);
  return static_cast<std::size_t>(((start + step) % count + count) % count);
}

// What the # entry takes: paint's words for a colour, and six hexadecimal
// digits without their # (a palette index has three digits at most).
std::optional<PaintColour> readTypedColour(const std::string& text, const Palette& palette,
                                           std::string& error) {
  const bool hexDigits =
      text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      });
  // "00c0ff" is read as "#00c0ff". Any other text, one with its own # included, goes on unchanged.
  if (hexDigits) return readPaintColour("#" + text, palette, error);
  return readPaintColour(text, palette, error);
}

// Steps in table order and wraps from the last entry to the first; a value that is not in the
// table becomes Suit.
Coverage nextCoverage(Coverage coverage) {
  for (std::size_t i = 0; i < kCoverages.size(); ++i) {
    if (kCoverages[i].value == coverage) return kCoverages[(i + 1) % kCoverages.size()].value;
  }
  return Coverage::Suit;
}

}  // namespace

// The palette is kept by reference, so it must outlive the picker.
Picker::Picker(const Palette& palette, Coverage coverage)
    : palette_(palette), coverage_(coverage), first_(namedPickerColour(0, palette)) {}

Picker::Picker(const Palette& palette, const PaintChoice& start)
    : palette_(palette), coverage_(start.coverage), first_(pickerColour(start.first)) {
  if (start.second) second_ = pickerColour(*start.second);
}

void Picker::turnOnce() {
  rotation_ = rotation_ == 8 ? 1 : rotation_ + 1;
}

PaintChoice Picker::choice() const {
  PaintChoice choice;
  choice.first = first_.paint;
  if (second_) choice.second = second_->paint;
  choice.coverage = coverage_;
  return choice;
}

PickAction Picker::apply(std::string_view key, bool shifted) {
  // Comes before every other test, so that q, c or an n inside a name is typed rather than obeyed
  // while the entry is open.
  if (typing_) return applyTyping(key);
  if (key.size() == 2 && key[0] == '\0')
    return applyArrow(static_cast<unsigned char>(key[1]), shifted);
  // An empty key or a longer sequence stops here, so the switch can rely on key[0] being the whole
  // key.
  if (key.size() != 1) return PickAction::Beep;
  switch (key[0]) {
    case '\r':
      return PickAction::Write;
    case '\x1b':
    case 'q':
    case 'Q':
      return PickAction::Quit;
    case '\x03':
      return PickAction::Break;
    case '\x1a':
      return PickAction::Stop;
    case '+':
    case '=':
      return turn(0, kSaturationStep, 0);
    case '-':
      return turn(0, -kSaturationStep, 0);
    case '<':
      return turn(-kFineHueStep, 0, 0);
    case '>':
      return turn(kFineHueStep, 0, 0);
    default:
      return applyChoiceKey(key[0]);
  }
}

PickAction Picker::applyArrow(unsigned char scanCode, bool shifted) {
  const double hue = shifted ? kFineHueStep : kHueStep;
  const double lightness = shifted ? kFineLightnessStep : kLightnessStep;
  switch (scanCode) {
    case kLeft:
      return turn(-hue, 0, 0);
    case kRight:
      return turn(hue, 0, 0);
    case kUp:
      return turn(0, 0, lightness);
    case kDown:
      return turn(0, 0, -lightness);
    default:
      return PickAction::Beep;
  }
}

PickAction Picker::applyChoiceKey(char key) {
  switch (key) {
    case 'n':
      return stepNamed(1);
    case 'N':
      return stepNamed(-1);
    case '\t':
      return switchColour();
    case '\b':
      // Only the second colour can be dropped, and only while it is the active one. active_ then
      // has to return to 0, since activeColour would otherwise dereference an empty second_.
      if (active_ == 0) return PickAction::Beep;
      second_.reset();
      active_ = 0;
      return PickAction::Redraw;
    case 'c':
    case 'C':
      coverage_ = nextCoverage(coverage_);
      return PickAction::Redraw;
    case '#':
      typing_ = true;
      editor_ = LineEditor();
      complaint_.clear();
      return PickAction::Redraw;
    case 'o':
    case 'O':
      showingOriginal_ = !showingOriginal_;
      return PickAction::Redraw;
    case 't':
    case 'T':
      turning_ = !turning_;
      return PickAction::Redraw;
    default:
      return applyMarineKey(key);
  }
}

PickAction Picker::applyMarineKey(char key) {
  switch (key) {
    case ',':
      rotation_ = rotation_ == 1 ? 8 : rotation_ - 1;
      return PickAction::Redraw;
    case '.':
      turnOnce();
      return PickAction::Redraw;
    case 'w':
    case 'W':
      // A to C step on by one letter; D and the firing frames E and F all go to A.
      pose_ = pose_ >= 'A' && pose_ < 'D' ? static_cast<char>(pose_ + 1) : 'A';
      return PickAction::Redraw;
    case 'f':
    case 'F':
      // From any walking frame to E, then F, then back to A.
      pose_ = pose_ == 'E' ? 'F' : pose_ == 'F' ? 'A' : 'E';
      return PickAction::Redraw;
    default:
      return PickAction::Beep;
  }
}

PickAction Picker::applyTyping(std::string_view key) {
  if (key == "\x1b") {
    typing_ = false;
    complaint_.clear();
    return PickAction::Redraw;
  }
  // Kept so that a key which makes the text too long can be undone below.
  const std::string before = editor_.text();
  switch (editor_.apply(key)) {
    case EditEffect::Break:
      return PickAction::Break;
    case EditEffect::Beep:
      return PickAction::Beep;
    case EditEffect::None:
      if (editor_.text().size() <= kLongestTyped) return PickAction::Redraw;
      // Too long for any colour: the key is refused, as the editor refuses
      // a key past its capacity.
      editor_ = LineEditor();
      // Rebuilds the earlier text by feeding it to a fresh editor one character at a time. With a
      // limit of 16, the 17th character is what leads here.
      for (char c : before) editor_.apply(std::string(1, c));
      return PickAction::Beep;
    case EditEffect::Enter:
      break;
  }
  std::string error;
  const std::optional<PaintColour> typed = readTypedColour(editor_.text(), palette_, error);
  if (!typed) {
    // The entry stays open with its text, so it can be corrected. The complaint remains through
    // later edits until a colour is taken, Esc is pressed or # opens a new entry.
    complaint_ = error;
    return PickAction::Redraw;
  }
  activeColour() = pickerColour(*typed);
  typing_ = false;
  complaint_.clear();
  return PickAction::Redraw;
}

// Works from the stored hue, saturation and lightness rather than from the rounded RGB, so
// rounding does not build up over many steps. Hue wraps and the other two stop at 0 and 1.
PickAction Picker::turn(double hue, double saturation, double lightness) {
  PickerColour& colour = activeColour();
  Hsl hsl = colour.hsl;
  // fmod keeps the sign of its first argument, so 360 is added first: red at 0 turned by -15 gives
  // 345, not -15.
  hsl.hue = std::fmod(hsl.hue + hue + 360, 360);
  hsl.saturation = std::clamp(hsl.saturation + saturation, 0.0, 1.0);
  hsl.lightness = std::clamp(hsl.lightness + lightness, 0.0, 1.0);
  const Rgb rgb = rgbOf(hsl);
  // A grey has no hue to turn; the saturation must come first.
  if (rgb == colour.paint.rgb && hsl.hue == colour.hsl.hue &&
      hsl.saturation == colour.hsl.saturation && hsl.lightness == colour.hsl.lightness) {
    // Nothing moved, as when + is pressed on a colour already at full saturation.
    return PickAction::Beep;
  }
  colour.hsl = hsl;
  // The label becomes the hex text, so a turned colour no longer counts as a name even if it is
  // turned back to the same RGB, and n then starts again from the first name.
  colour.paint = {hexText(rgb), rgb, std::nullopt};
  return PickAction::Redraw;
}

PickAction Picker::stepNamed(int step) {
  PickerColour& colour = activeColour();
  colour = namedPickerColour(stepped(nameIndex(colour), step), palette_);
  return PickAction::Redraw;
}

PickAction Picker::switchColour() {
  if (!second_) {
    const std::optional<std::size_t> from = nameIndex(first_);
    // A new second colour is the name after the first colour's. If the first is no name, the step
    // is taken from index 0, so the second is the name at index 1.
    second_ = namedPickerColour(stepped(from ? from : std::optional<std::size_t>(0), 1), palette_);
  }
  active_ = 1 - active_;
  return PickAction::Redraw;
}

std::string paintCommandLine(const PaintChoice& choice) {
  std::vector<std::string> words = {"huevox2-map", "paint", choice.first.label};
  if (choice.second) words.push_back(choice.second->label);
  words.push_back("--coverage");
  // The coverage must be one that findCoverage knows, as its result is dereferenced untested.
  words.push_back(std::string(1, findCoverage(choice.coverage)->letter));
  return typedCommandLine(words);
}

}  // namespace huevox::mapper
