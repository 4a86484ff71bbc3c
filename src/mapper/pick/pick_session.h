// The picker on a terminal: keys read and taken until one ends it, the
// screen drawn again after each (only the cells that changed), the marine
// turned on a timer while it turns by itself, and a stop, a resize or a
// continue followed.
#pragma once

#include <string>

#include "mapper/paint/paint_look.h"
#include "mapper/pick/marine_frames.h"
#include "mapper/pick/pick_screen.h"
#include "mapper/pick/picker.h"
#include "services/console_device.h"

namespace huevox::mapper {

// What the session draws from besides the picker's state.
struct PickSetting {
  const Palette* palette = nullptr;
  const MarineFrames* marine = nullptr;
  const PixelCounts* counts = nullptr;  // for paint's warnings
  std::string archive;                  // its name as a line shows it
  ColourDepth depth = ColourDepth::Full;
};

enum class PickEnd { Write, Quit, Break, TerminalLost };

// How long the turning marine shows each rotation.
inline constexpr int kTurnMilliseconds = 180;

// "warning: ..." for each of paint's warnings of `choice`.
std::vector<std::string> pickWarnings(const PaintChoice& choice, const Palette& palette,
                                      const PixelCounts& counts);

class PickSession {
 public:
  // On a terminal whose picture screen has been begun.
  PickSession(ConsoleDevice& device, PickSetting setting, const PaintChoice& start);

  PickEnd run();
  const Picker& picker() const { return picker_; }

 private:
  void redraw();
  std::optional<PickEnd> take(const EntryKey& key);
  void stop();

  ConsoleDevice& device_;
  PickSetting setting_;
  Picker picker_;
  CellGrid shown_;  // what the terminal shows (none: unknown)
  bool fits_ = true;
};

}  // namespace huevox::mapper
