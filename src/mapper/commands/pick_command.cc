// pick: a colour chosen by looking, the marine drawn again in the terminal
// at every key as paint would leave it, then written as paint writes it.
#include <optional>
#include <string>
#include <vector>

#include "mapper/commands/command_support.h"
#include "mapper/commands/commands.h"
#include "mapper/commands/paint_in_place.h"
#include "mapper/paint/paint_look.h"
#include "mapper/pick/marine_frames.h"
#include "mapper/pick/pick_screen.h"
#include "mapper/pick/picker.h"
#include "mapper/shared/messages.h"
#include "platform/game_places.h"
#include "platform/processes.h"
#include "services/console_device.h"

namespace huevox::mapper {
namespace {

constexpr int kBreakStatus = 130;

enum class PickEnd { Write, Quit, Break, TerminalLost };

// paint's warnings for `choice`, as paint says them.
std::vector<std::string> warningLines(const PaintChoice& choice, const Palette& palette,
                                      const PixelCounts& counts) {
  std::vector<std::string> lines;
  for (const std::string& warning : paintWarnings(choice, palette, counts)) {
    lines.push_back("warning: " + warning);
  }
  return lines;
}

// The picker on the terminal until a key ends it.
class PickSession {
 public:
  PickSession(ConsoleDevice& device, const PaintTarget& target, const MarineFrames& marine,
              const PixelCounts& counts, Coverage coverage)
      : device_(device),
        target_(target),
        marine_(marine),
        picker_(target.palette, coverage),
        counts_(counts),
        smallest_(smallestPickScreen(marine)),
        depth_(device.showsFullColour() ? ColourDepth::Full : ColourDepth::Of256) {}

  PickEnd run();
  const Picker& picker() const { return picker_; }

 private:
  void redraw();
  std::optional<PickEnd> take(const std::string& key);

  ConsoleDevice& device_;
  const PaintTarget& target_;
  const MarineFrames& marine_;
  Picker picker_;
  const PixelCounts& counts_;  // for paint's warnings
  PickSize smallest_;
  ColourDepth depth_;
  CellGrid shown_;  // what the terminal shows (none: unknown)
  bool fits_ = true;
};

PickEnd PickSession::run() {
  bool dirty = true;
  for (;;) {
    if (dirty) redraw();
    dirty = false;
    const EntryKey key = device_.readKey();
    switch (key.kind) {
      case EntryKey::Break:
        return PickEnd::Break;
      case EntryKey::EndOfInput:
        return PickEnd::TerminalLost;
      case EntryKey::ScreenChanged:
        // Resized, or continued after a stop (the first screen was given
        // back meanwhile): all of it again.
        device_.takeResize();
        device_.beginPictureScreen();
        shown_ = CellGrid();
        dirty = true;
        continue;
      case EntryKey::Key:
        break;
    }
    if (key.text.empty()) continue;
    if (const std::optional<PickEnd> end = take(key.text)) return *end;
    dirty = true;
  }
}

std::optional<PickEnd> PickSession::take(const std::string& key) {
  const PickAction action = picker_.apply(key);
  switch (action) {
    case PickAction::Write:
      if (!fits_) return std::nullopt;
      return PickEnd::Write;
    case PickAction::Quit:
      return PickEnd::Quit;
    case PickAction::Break:
      return PickEnd::Break;
    case PickAction::Stop:
      device_.flush();
      device_.stopProcess();
      return std::nullopt;
    case PickAction::Beep:
      device_.bell();
      device_.flush();
      return std::nullopt;
    case PickAction::Redraw:
      break;
  }
  return std::nullopt;
}

void PickSession::redraw() {
  const ScreenSize size = device_.screenSize();
  const PickSize now{size.rows, size.columns};
  fits_ = now.rows >= smallest_.rows && now.columns >= smallest_.columns;
  CellGrid wanted;
  if (fits_) {
    const RecolourPlan plan = planOfChoice(picker_.choice(), target_.palette);
    PickScene scene{&picker_,
                    &marine_,
                    &target_.palette,
                    &plan,
                    visibleName(target_.archive),
                    paintCommandLine(picker_.choice()),
                    warningLines(picker_.choice(), target_.palette, counts_)};
    wanted = drawPickScreen(scene, now);
  } else {
    wanted = drawTooSmallScreen(now, smallest_);
  }
  device_.drawSequences(screenUpdate(shown_, wanted, depth_));
  device_.flush();
  shown_ = std::move(wanted);
}

// Refuses a terminal that pick cannot draw on (said why); the terminal is
// given back first.
std::optional<int> refuseTerminal(ConsoleDevice& device, const DeviceStart& start,
                                  const MarineFrames& marine) {
  std::string why;
  const PickSize smallest = smallestPickScreen(marine);
  if (start.outputRedirected || !start.terminal) {
    why = std::string("pick draws in a ") + platform::systemWords().terminal +
          ", and its output is not one";
  } else if (!start.addressesCursor) {
    why =
        "this terminal cannot place its cursor (TERM=dumb, or a printing one), so pick "
        "cannot draw on it";
  } else if (start.size.rows < smallest.rows || start.size.columns < smallest.columns) {
    why = std::string("the ") + platform::systemWords().terminal + " is " +
          std::to_string(start.size.columns) + " x " + std::to_string(start.size.rows) +
          ", and pick needs " + std::to_string(smallest.columns) + " x " +
          std::to_string(smallest.rows) + " to draw the marine";
  } else if (!device.beginPictureScreen()) {
    why =
        "this console does not take the sequences that pick draws with (virtual-terminal "
        "processing: Windows 10 and later)";
  }
  if (why.empty()) return std::nullopt;
  device.restore();
  complain(why + "; nothing written (paint does the same without a " +
           platform::systemWords().terminal + ")");
  return kRefused;
}

int writeChoice(const PaintChoice& choice, PaintTarget& target, const PixelCounts& counts) {
  for (const std::string& line : warningLines(choice, target.palette, counts)) complain(line);
  // Held while the archive is written, so that it is written whole.
  platform::holdEndingSignals();
  const int status = paintInPlace(planOfChoice(choice, target.palette), target);
  if (status == kSuccess) {
    const std::string play = engineCommand() + " -iwad " + visibleName(target.archive);
    say("Painted: %s\n", paintCommandLine(choice).c_str());
    say("Undo:    huevox2 R\n");
    say("Play:    %s\n", play.c_str());
  }
  platform::endByHeldSignal();
  return status;
}

}  // namespace

int runPick(const Options& options) {
  PaintTarget target;
  if (auto status = findPaintArchive(target)) return *status;
  Coverage coverage = Coverage::Suit;
  if (options.coverage) {
    const std::optional<Coverage> value = readCoverageLetter(*options.coverage);
    if (!value) {
      complain("--coverage takes A (all), P (partial) or S (suit), not '" + *options.coverage +
               "'; nothing written");
      return kFailed;
    }
    coverage = *value;
  }
  if (auto status = checkPaintMap(target)) return *status;
  std::string refusal;
  const std::optional<MarineFrames> marine =
      MarineFrames::read(target.bytes, target.sprites, target.map, refusal);
  if (!marine) {
    complain(visibleName(target.mapName) + " and " + visibleName(target.archive) + ": " + refusal +
             "; nothing written");
    return kRefused;
  }
  ConsoleDevice& device = systemConsoleDevice();
  const DeviceStart start = device.start();
  if (auto status = refuseTerminal(device, start, *marine)) return *status;
  const PixelCounts counts = mapPixelCounts(target.map);
  PickSession session(device, target, *marine, counts, coverage);
  const PickEnd end = session.run();
  device.restore();
  switch (end) {
    case PickEnd::Write:
      return writeChoice(session.picker().choice(), target, counts);
    case PickEnd::Quit:
      say("Nothing written: %s keeps its colours.\n", visibleName(target.archive).c_str());
      return kRefused;
    case PickEnd::Break:
      complain("interrupted; nothing written");
      return kBreakStatus;
    case PickEnd::TerminalLost:
      break;
  }
  complain(std::string("the ") + platform::systemWords().terminal + " went away; nothing written");
  return kRefused;
}

}  // namespace huevox::mapper
