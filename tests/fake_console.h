// A console device with no terminal, for the unit tests and the fuzz
// targets: the standard output kept in a string (or dropped), the standard
// input's bytes taken from a string, the keyboard's keys from a function,
// the terminal's drawing and bell written down as plain text, and a resize
// when a test asks for one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/console.h"
#include "services/console_device.h"

namespace huevox::testing {

// How a test's console is set up. A redirected output goes to `output`
// (nowhere when null); a redirected input gives the bytes of `input`, then
// its end (a peek sees the first `inputThere` of them). With `withScreen` the terminal is a screen
// of the given size (the console models it; what is drawn on it is of no interest); with `teletype`
// (and no screen) it is one that cannot move its cursor, and what is drawn on it (the echo and the
// beep) is kept in `echo`. Keys of the keyboard come from `keys` (the end of input when there is
// none); where it is given, it stands for a redirected input's bytes as well.
struct ConsoleSetup {
  bool inputRedirected = true;
  bool outputRedirected = true;
  bool withScreen = false;
  bool teletype = false;
  std::string* output = nullptr;
  std::string* echo = nullptr;
  std::string input;
  // How many bytes of `input` can be had without waiting (a pipe's writer
  // has not written the rest yet): a peek sees none beyond them.
  std::size_t inputThere = std::string::npos;
  // A break arrives just before the byte of `input` at this index is read.
  std::size_t breakBefore = std::string::npos;
  std::function<EntryKey()> keys;
  int rows = 25;
  int columns = 80;
  std::string arguments;
};

class FakeConsoleDevice final : public ConsoleDevice {
 public:
  explicit FakeConsoleDevice(ConsoleSetup setup) : setup_(std::move(setup)) {
    size_ = {setup_.rows, setup_.columns};
  }

  // The bytes of the redirected input not read yet: the next reader's.
  std::string unreadInput() const { return setup_.input.substr(inputRead_); }
  // The keys of the keyboard from now on.
  void setKeys(std::function<EntryKey()> keys) { setup_.keys = std::move(keys); }
  // The terminal changes to `rows` by `columns`.
  void resize(int rows, int columns) {
    size_ = {rows, columns};
    resized_ = true;
  }

  DeviceStart start() override {
    DeviceStart found;
    found.inputRedirected = setup_.inputRedirected;
    found.outputRedirected = setup_.outputRedirected;
    found.terminal = setup_.withScreen || setup_.teletype;
    found.addressesCursor = setup_.withScreen;
    found.size = size_;
    return found;
  }
  void writeOutput(std::string_view bytes) override {
    if (setup_.output) setup_.output->append(bytes);
  }
  EntryKey readInputByte() override {
    if (setup_.keys) return setup_.keys();
    if (inputRead_ == setup_.input.size()) return {EntryKey::EndOfInput, {}};
    if (inputRead_ == setup_.breakBefore && !broken_) {
      broken_ = true;
      return {EntryKey::Break, {}};
    }
    return {EntryKey::Key, std::string(1, setup_.input[inputRead_++])};
  }
  std::optional<char> peekInputByte() override {
    if (setup_.keys || inputRead_ == setup_.input.size() || inputRead_ >= setup_.inputThere) {
      return std::nullopt;
    }
    return setup_.input[inputRead_];
  }
  EntryKey readKey() override {
    if (!setup_.keys) return {EntryKey::EndOfInput, {}};
    return setup_.keys();
  }
  // The keys of the function are there at once.
  bool keyWithin(int) override { return true; }
  ScreenSize screenSize() override { return size_; }
  bool takeResize() override { return std::exchange(resized_, false); }
  void bell() override { drawn("\a"); }
  void beginScreen(int) override {}
  void moveCursor(int, int) override {}
  void draw(std::string_view bytes) override { drawn(bytes); }
  void newLine() override { drawn("\r\n"); }
  void carriageReturn() override { drawn("\r"); }
  void eraseScreen() override {}
  void setCursorShape(CursorShape) override {}
  void flush() override {}
  void dropTypedKeys() override {}
  bool waitForKeyPress() override { return true; }
  void restore() override {}
  void leaveInput() override {}
  // A picture screen is drawn on as on the screen: into `echo`.
  bool beginPictureScreen() override { return setup_.withScreen; }
  void drawSequences(std::string_view bytes) override { drawn(bytes); }
  bool showsFullColour() override { return true; }
  void stopProcess() override {}

 private:
  void drawn(std::string_view bytes) {
    if (setup_.echo) setup_.echo->append(bytes);
  }

  ConsoleSetup setup_;
  std::size_t inputRead_ = 0;
  bool broken_ = false;
  ScreenSize size_;
  bool resized_ = false;
};

// The device of the console that startFakeConsole started last.
inline std::unique_ptr<FakeConsoleDevice>& fakeConsoleSlot() {
  static std::unique_ptr<FakeConsoleDevice> device;
  return device;
}

inline FakeConsoleDevice& fakeConsole() {
  return *fakeConsoleSlot();
}

// Starts the console of the run on a fake device set up as `setup`. The
// device lives until the next start; a test that handed it strings of its
// own starts a plain one at its end, so later output cannot reach them.
inline void startFakeConsole(ConsoleSetup setup) {
  std::string arguments = setup.arguments;
  auto device = std::make_unique<FakeConsoleDevice>(std::move(setup));
  startConsole(*device, std::move(arguments));
  fakeConsoleSlot().swap(device);
}

// The fake terminal changes size; the console follows at its next output or
// key wait, as after a resize.
inline void resizeFakeTerminal(int rows, int columns) {
  fakeConsole().resize(rows, columns);
}

}  // namespace huevox::testing
