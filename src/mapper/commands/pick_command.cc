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
#include "mapper/pick/pick_session.h"
#include "mapper/pick/pick_start.h"
#include "mapper/pick/picker.h"
#include "mapper/shared/messages.h"
#include "platform/game_places.h"
#include "platform/processes.h"
#include "services/console_device.h"

namespace huevox::mapper {
namespace {

// Lets the user choose a paint on a full-screen picture in the terminal and then writes it through
// the steps that paint uses. The archive, the starting colours, the colour depth, the map and the
// marine's frames are all settled before the terminal is taken over, so a refusal among them
// leaves the screen alone. The session works on pointers to data that runPick owns. However it
// ends, the terminal is given back before a word is printed, and a write goes through writeChoice.
constexpr int kBreakStatus = 130;

// Refuses a terminal that pick cannot draw on (said why); the terminal is
// given back first.
std::optional<int> refuseTerminal(ConsoleDevice& device, const DeviceStart& start,
                                  const MarineFrames& marine) {
  // An empty why at the end means that pick can draw. The tests form one chain, and the last is an
  // action as well: beginPictureScreen is called when the others have passed, and its success
  // leaves the device ready for the session. Adding a test after it would mean refusing with the
  // picture screen already begun, so new ones belong before it.
  std::string why;
  const PickSize size{start.size.rows, start.size.columns};
  if (start.outputRedirected || !start.terminal) {
    why = std::string("pick draws in a ") + platform::systemWords().terminal +
          ", and its output is not one";
  } else if (!start.addressesCursor) {
    why =
        "this terminal cannot place its cursor (TERM=dumb, or a printing one), so pick "
        "cannot draw on it";
  } else if (!fitsPickScreen(marine, size)) {
    why = std::string("the ") + platform::systemWords().terminal + " is " +
          std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", and " +
          pickScreenNeeds(marine, size) + " to draw the marine";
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

// Prints the command that repeats the choice whether or not the write succeeds, so that a colour
// found by trying is not lost with a failed write.
int writeChoice(const PaintChoice& choice, PaintTarget& target, const PixelCounts& counts) {
  for (const std::string& line : pickWarnings(choice, target.palette, counts)) complain(line);
  // Held while the archive is written, so that it is written whole.
  platform::holdEndingSignals();
  const int status = paintInPlace(planOfChoice(choice, target.palette), target);
  if (status == kSuccess) {
    const std::string play = engineCommand() + " -iwad " + visibleName(target.archive);
    say("Painted: %s\n", paintCommandLine(choice).c_str());
    say("Undo:    huevox2 R\n");
    say("Play:    %s\n", play.c_str());
  } else {
    say("Your choice was: %s\n", paintCommandLine(choice).c_str());
  }
  // The counterpart of holdEndingSignals. It stands after both branches, so the outcome is printed
  // before a signal held back during the write takes effect.
  platform::endByHeldSignal();
  return status;
}

// The colours pick starts from: those given, else the paint that the
// archive shows now, else its original colours.
std::optional<int> readStart(const Options& options, const PaintTarget& target,
                             std::optional<Coverage>& coverage, PaintChoice& start) {
  // The coverage is read on its own even when no colour is given, because runPick then lays it
  // over the colours it finds in the archive. In that case start is left untouched, and the empty
  // optional just means that nothing was wrong.
  if (options.coverage) {
    coverage = readCoverageLetter(*options.coverage);
    if (!coverage) {
      complain("--coverage takes A (all), P (partial) or S (suit), not '" + *options.coverage +
               "'; nothing written");
      return kFailed;
    }
  }
  if (options.operands.empty()) return std::nullopt;
  std::string error;
  if (!readPaintChoice(options.operands, options.coverage, target.palette, start, error)) {
    complain(error + "; nothing written");
    return kFailed;
  }
  return std::nullopt;
}

// --colours: 24-bit colour, or the nearest of 256, where the terminal
// takes them without saying so in COLORTERM (or says so wrongly).
std::optional<int> readDepth(const Options& options, ConsoleDevice& device, ColourDepth& depth) {
  // Without the option the device's own answer decides. With it that answer is not asked for, and
  // the two spellings below are matched exactly.
  if (!options.colours) {
    depth = device.showsFullColour() ? ColourDepth::Full : ColourDepth::Of256;
    return std::nullopt;
  }
  if (*options.colours == "24bit") {
    depth = ColourDepth::Full;
  } else if (*options.colours == "256") {
    depth = ColourDepth::Of256;
  } else {
    complain("--colours takes 256 or 24bit, not '" + *options.colours + "'; nothing written");
    return kFailed;
  }
  return std::nullopt;
}

}  // namespace

int runPick(const Options& options) {
  PaintTarget target;
  if (auto status = findPaintArchive(target)) return *status;
  std::optional<Coverage> coverage;
  PaintChoice start;
  if (auto status = readStart(options, target, coverage, start)) return *status;
  ConsoleDevice& device = systemConsoleDevice();
  ColourDepth depth = ColourDepth::Full;
  if (auto status = readDepth(options, device, depth)) return *status;
  if (auto status = checkPaintMap(target)) return *status;
  std::string refusal;
  const std::optional<MarineFrames> marine =
      MarineFrames::read(target.bytes, target.sprites, target.map, refusal);
  if (!marine) {
    complain(visibleName(target.mapName) + " and " + visibleName(target.archive) + ": " + refusal +
             "; nothing written");
    return kRefused;
  }
  // This waits until the frames have been read, since the paint that the archive shows now is
  // worked out from them. Colours given as operands are already in start and are kept.
  if (options.operands.empty()) {
    // The archive's colours, under the coverage given where one is.
    const std::optional<PaintChoice> now = paintOfArchive(*marine, target.palette, std::nullopt);
    // When no paint is recognised in the archive, the session starts from the original colours on
    // the suit. A coverage from the options then replaces just that part of start and leaves the
    // colours as found.
    start = now ? *now : originalColoursChoice(target.palette, Coverage::Suit);
    if (coverage) start.coverage = *coverage;
  }
  // From here the terminal has to be given back on each way out: refuseTerminal does so when it
  // refuses, and the restore after the session covers the rest.
  const DeviceStart began = device.start();
  if (auto status = refuseTerminal(device, began, *marine)) return *status;
  const PixelCounts counts = mapPixelCounts(target.map);
  // The palette, the frames and the counts are passed by address, so target, marine and counts
  // must outlive the session and stay unchanged while it runs.
  PickSession session(
      device, {&target.palette, &*marine, &counts, visibleName(target.archive), depth}, start);
  const PickEnd end = session.run();
  device.restore();
  // The choice is read before the kind of end is looked at, so quitting and breaking off can
  // report it as well as writing.
  const PaintChoice choice = session.picker().choice();
  switch (end) {
    case PickEnd::Write:
      return writeChoice(choice, target, counts);
    case PickEnd::Quit:
      say("Nothing written. Your choice was: %s\n", paintCommandLine(choice).c_str());
      // Quitting returns kRefused, so a script can tell that nothing was painted.
      return kRefused;
    case PickEnd::Break:
      complain("interrupted; nothing written");
      say("Your choice was: %s\n", paintCommandLine(choice).c_str());
      return kBreakStatus;
    // Leaves the switch for the message below it. Unlike the other ends, this one does not print
    // the choice.
    case PickEnd::TerminalLost:
      break;
  }
  complain(std::string("the ") + platform::systemWords().terminal + " went away; nothing written");
  return kRefused;
}

}  // namespace huevox::mapper
