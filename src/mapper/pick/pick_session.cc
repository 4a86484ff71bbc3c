#include "mapper/pick/pick_session.h"

#include <optional>
#include <utility>

namespace huevox::mapper {

std::vector<std::string> pickWarnings(const PaintChoice& choice, const Palette& palette,
                                      const PixelCounts& counts) {
  std::vector<std::string> lines;
  for (const std::string& warning : paintWarnings(choice, palette, counts)) {
    lines.push_back("warning: " + warning);
  }
  return lines;
}

PickSession::PickSession(ConsoleDevice& device, PickSetting setting, const PaintChoice& start)
    : device_(device), setting_(std::move(setting)), picker_(*setting_.palette, start) {}

PickEnd PickSession::run() {
  bool dirty = true;
  for (;;) {
    if (dirty) redraw();
    dirty = false;
    // While the marine turns, a key that does not come within its time
    // gives the next rotation; otherwise the wait is the key's alone.
    if (picker_.turning() && !device_.keyWithin(kTurnMilliseconds)) {
      picker_.turnOnce();
      dirty = true;
      continue;
    }
    const EntryKey key = device_.readKey();
    switch (key.kind) {
      case EntryKey::Break:
        return PickEnd::Break;
      case EntryKey::EndOfInput:
        return PickEnd::TerminalLost;
      case EntryKey::ScreenChanged:
        // Resized, or continued after a stop from outside (the first
        // screen was given back meanwhile): all of it again, on the
        // picture screen first.
        device_.takeResize();
        device_.beginPictureScreen();
        shown_ = CellGrid();
        dirty = true;
        continue;
      case EntryKey::Key:
        break;
    }
    if (key.text.empty()) continue;
    if (const std::optional<PickEnd> end = take(key)) return *end;
    dirty = true;
  }
}

std::optional<PickEnd> PickSession::take(const EntryKey& key) {
  switch (picker_.apply(key.text, key.shifted)) {
    case PickAction::Write:
      if (!fits_) return std::nullopt;
      return PickEnd::Write;
    case PickAction::Quit:
      return PickEnd::Quit;
    case PickAction::Break:
      return PickEnd::Break;
    case PickAction::Stop:
      stop();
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

// Ctrl-Z: the terminal is given back until the shell continues us; then
// the picture screen is begun again before a byte is drawn, at the size
// the terminal has now (it may have changed meanwhile), so that nothing
// lands on the shell's screen.
void PickSession::stop() {
  device_.flush();
  device_.stopProcess();
  device_.takeResize();
  device_.beginPictureScreen();
  shown_ = CellGrid();
}

void PickSession::redraw() {
  const ScreenSize size = device_.screenSize();
  const PickSize now{size.rows, size.columns};
  const MarineFrames& marine = *setting_.marine;
  fits_ = fitsPickScreen(marine, now);
  CellGrid wanted;
  if (fits_) {
    const PaintChoice choice = picker_.choice();
    const RecolourPlan plan = planOfChoice(choice, *setting_.palette);
    const PickScene scene{&picker_,
                          &marine,
                          setting_.palette,
                          &plan,
                          setting_.archive,
                          paintCommandLine(choice),
                          pickWarnings(choice, *setting_.palette, *setting_.counts)};
    wanted = drawPickScreen(scene, now);
  } else {
    wanted = drawTooSmallScreen(now, marine);
  }
  device_.drawSequences(screenUpdate(shown_, wanted, setting_.depth));
  device_.flush();
  shown_ = std::move(wanted);
}

}  // namespace huevox::mapper
