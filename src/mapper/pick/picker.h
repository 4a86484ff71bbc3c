// The picker's state and its keys, apart from the terminal: the colour or
// two colours chosen, the coverage, the frame of the marine shown, and the
// #RRGGBB being typed. Each key changes the state and says what the screen
// or the run has to do next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mapper/paint/paint.h"
#include "mapper/pick/pick_colour.h"
#include "services/line_entry.h"

namespace huevox::mapper {

// A colour of the picker: what paint is given for it (a name, or #RRGGBB
// once a key has turned it) and the hue, saturation and lightness that the
// keys turn.
struct PickerColour {
  PaintColour paint;
  Hsl hsl;
};

enum class PickAction {
  Redraw,  // the state changed: draw it
  Beep,    // a key that does nothing here
  Write,   // Enter: paint as shown
  Quit,    // Esc or q: end with nothing written
  Break,   // Ctrl-C
  Stop     // Ctrl-Z: stop until continued
};

class Picker {
 public:
  // Starts at the first named colour.
  Picker(const Palette& palette, Coverage coverage);
  // Starts at `start`'s colours and coverage.
  Picker(const Palette& palette, const PaintChoice& start);

  // A key as the console gives it: one character, or the byte 0 and a PC
  // scan code; `shifted` when Shift was held with an arrow (a finer step).
  PickAction apply(std::string_view key, bool shifted = false);

  // Whether the original colours are shown in place of the choice's (o),
  // and whether the marine turns by itself (t).
  bool showingOriginal() const { return showingOriginal_; }
  bool turning() const { return turning_; }
  // The turning marine's next step: the next rotation.
  void turnOnce();

  // The paint that Enter writes.
  PaintChoice choice() const;
  const PickerColour& colour(int which) const { return which == 0 ? first_ : *second_; }
  bool hasSecond() const { return second_.has_value(); }
  int active() const { return active_; }

  // The frame shown: its letter (A to D walking, E and F firing) and its
  // rotation (1 facing the viewer, on round to 8).
  char pose() const { return pose_; }
  int rotation() const { return rotation_; }

  // While a colour is typed after # (#RRGGBB, RRGGBB, a name or a palette
  // index): the editor, and why the last one typed was not taken (empty
  // when there is no complaint).
  bool typing() const { return typing_; }
  const LineEditor& editor() const { return editor_; }
  const std::string& complaint() const { return complaint_; }

 private:
  PickAction applyTyping(std::string_view key);
  PickAction applyArrow(unsigned char scanCode, bool shifted);
  // The keys of the colours and the coverage, then those of the marine.
  PickAction applyChoiceKey(char key);
  PickAction applyMarineKey(char key);
  PickAction turn(double hue, double saturation, double lightness);
  PickAction stepNamed(int step);
  PickAction switchColour();
  PickerColour& activeColour() { return active_ == 0 ? first_ : *second_; }

  const Palette& palette_;
  Coverage coverage_;
  PickerColour first_;
  std::optional<PickerColour> second_;
  int active_ = 0;
  char pose_ = 'A';
  int rotation_ = 1;
  bool showingOriginal_ = false;
  bool turning_ = false;
  bool typing_ = false;
  LineEditor editor_;
  std::string complaint_;
};

// The paint command that writes `choice`, as this system's shell takes it
// (typedCommandLine: "huevox2-map paint '#D04020' --coverage S").
std::string paintCommandLine(const PaintChoice& choice);

}  // namespace huevox::mapper
