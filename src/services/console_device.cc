// The console's device over the platform layer.
#include "services/console_device.h"

#include "platform/terminal.h"

namespace huevox {
namespace {

EntryKey fromPlatform(platform::KeyEvent event) {
  switch (event.kind) {
    case platform::KeyEvent::Key:
      return {EntryKey::Key, std::move(event.text), event.shifted};
    case platform::KeyEvent::Break:
      return {EntryKey::Break, {}};
    case platform::KeyEvent::TerminalChanged:
      return {EntryKey::ScreenChanged, {}};
    case platform::KeyEvent::EndOfInput:
      break;
  }
  return {EntryKey::EndOfInput, {}};
}

platform::CursorLook lookOf(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hidden:
      return platform::CursorLook::Hidden;
    case CursorShape::Underline:
      return platform::CursorLook::Underline;
    case CursorShape::Block:
      break;
  }
  return platform::CursorLook::Block;
}

class SystemConsoleDevice final : public ConsoleDevice {
 public:
  DeviceStart start() override {
    platform::installSignalHandlers();
    DeviceStart found;
    found.outputRedirected = !platform::isTerminal(platform::StandardStream::Output);
    found.inputRedirected = !platform::isTerminal(platform::StandardStream::Input);
    found.terminal = platform::openTerminal();
    found.addressesCursor = found.terminal && platform::terminalAddressesCursor();
    if (found.terminal) found.size = screenSize();
    return found;
  }

  void writeOutput(std::string_view bytes) override { platform::writeStandardOutput(bytes); }
  EntryKey readInputByte() override { return fromPlatform(platform::readStandardInput()); }
  std::optional<char> peekInputByte() override { return platform::peekStandardInput(); }
  EntryKey readKey() override { return fromPlatform(platform::readTerminalKey()); }
  bool keyWithin(int milliseconds) override { return platform::terminalInputWithin(milliseconds); }

  ScreenSize screenSize() override {
    const platform::TerminalSize size = platform::terminalSize();
    return {size.rows, size.columns};
  }
  bool takeResize() override { return platform::takeTerminalChange(); }
  void bell() override { platform::ringBell(); }

  void beginScreen(int windowBottom) override { platform::beginScreen(windowBottom); }
  void moveCursor(int row, int column) override { platform::moveCursor(row, column); }
  void draw(std::string_view bytes) override { platform::drawText(bytes); }
  void newLine() override { platform::newLine(); }
  void carriageReturn() override { platform::carriageReturn(); }
  void eraseScreen() override { platform::eraseScreen(); }
  void setCursorShape(CursorShape shape) override { platform::setCursorLook(lookOf(shape)); }
  void flush() override { platform::flushTerminal(); }

  void dropTypedKeys() override {
    platform::pauseMilliseconds(200);
    platform::discardTypedKeys();
  }
  bool waitForKeyPress() override { return platform::waitForKeyPress(); }
  void restore() override { platform::restoreTerminal(); }
  void leaveInput() override { platform::leaveStandardInput(); }

  bool beginPictureScreen() override { return platform::beginPictureScreen(); }
  void drawSequences(std::string_view bytes) override { platform::drawSequences(bytes); }
  bool showsFullColour() override { return platform::terminalShowsFullColour(); }
  void stopProcess() override { platform::stopProcess(); }
};

}  // namespace

ConsoleDevice& systemConsoleDevice() {
  static SystemConsoleDevice device;
  return device;
}

}  // namespace huevox
