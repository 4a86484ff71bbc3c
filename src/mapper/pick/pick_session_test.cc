// The session on a terminal that a test plays: keys in order, what is
// drawn written down with the picture screen's beginnings, and a stop
// during which the terminal changes size.
#include "mapper/pick/pick_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "demo_marine.h"
#include "mapper/paint/paint_look.h"
#include "platform/game_places.h"

namespace huevox::mapper {
namespace {

// A terminal whose keys are a list; each call that reaches the screen is
// written down in order ("begin" for the picture screen, "stop", and the
// bytes drawn).
class PlayedTerminal final : public ConsoleDevice {
 public:
  std::deque<EntryKey> keys;
  std::vector<std::string> log;
  ScreenSize size{25, 80};
  ScreenSize sizeAfterStop{30, 100};
  bool resized = false;
  // Keys that arrive late: keyWithin says none came this many times.
  int quietWaits = 0;

  DeviceStart start() override { return {false, false, true, true, size}; }
  void writeOutput(std::string_view) override {}
  EntryKey readInputByte() override { return {EntryKey::EndOfInput, {}}; }
  std::optional<char> peekInputByte() override { return std::nullopt; }
  EntryKey readKey() override {
    if (keys.empty()) return {EntryKey::EndOfInput, {}};
    EntryKey key = keys.front();
    keys.pop_front();
    return key;
  }
  bool keyWithin(int) override {
    if (quietWaits == 0) return true;
    --quietWaits;
    return false;
  }
  ScreenSize screenSize() override { return size; }
  bool takeResize() override { return std::exchange(resized, false); }
  void bell() override { log.push_back("bell"); }
  void beginScreen(int) override {}
  void moveCursor(int, int) override {}
  void draw(std::string_view) override {}
  void newLine() override {}
  void carriageReturn() override {}
  void eraseScreen() override {}
  void setCursorShape(CursorShape) override {}
  void flush() override {}
  void dropTypedKeys() override {}
  bool waitForKeyPress() override { return true; }
  void restore() override { log.push_back("restore"); }
  void leaveInput() override {}
  bool beginPictureScreen() override {
    log.push_back("begin");
    return true;
  }
  void drawSequences(std::string_view bytes) override {
    if (!bytes.empty()) log.emplace_back(bytes);
  }
  bool showsFullColour() override { return true; }
  // The shell has the terminal meanwhile, and the window is resized.
  void stopProcess() override {
    log.push_back("stop");
    size = sizeAfterStop;
    resized = true;
  }
};

struct Demo : DemoMarine {
  MarineFrames marine = frames();
  PixelCounts counts = mapPixelCounts(made.bytes);

  PickSetting setting() const { return {&palette, &marine, &counts, "doom2.wad", {}}; }
  PaintChoice red() const {
    PaintChoice choice;
    std::string error;
    readPaintChoice({"red"}, std::nullopt, palette, choice, error);
    return choice;
  }
};

EntryKey key(std::string text) {
  return {EntryKey::Key, std::move(text)};
}

TEST(PickSession, AfterAStopThePictureScreenIsBegunBeforeAnythingIsDrawn) {
  Demo demo;
  PlayedTerminal terminal;
  terminal.keys = {key(std::string("\0\x4D", 2)), key("\x1a"), key("q")};
  PickSession session(terminal, demo.setting(), demo.red());
  EXPECT_EQ(session.run(), PickEnd::Quit);
  std::string command = "huevox2-map paint '#FF4000' --coverage S";
  std::replace(command.begin(), command.end(), '\'', platform::systemWords().quote);
  EXPECT_EQ(paintCommandLine(session.picker().choice()), command);
  std::size_t stop = 0;
  while (stop < terminal.log.size() && terminal.log[stop] != "stop") ++stop;
  ASSERT_LT(stop + 2, terminal.log.size());
  // The first screen is the shell's again: nothing may reach it before the
  // picture screen is entered, and then all of it at the new size.
  EXPECT_EQ(terminal.log[stop + 1], "begin");
  EXPECT_EQ(terminal.log[stop + 2].rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(terminal.log[stop + 2].find("\x1b[30;"), std::string::npos)
      << "drawn at 30 rows, the size after the stop";
}

TEST(PickSession, AChangeOfTheTerminalBeginsThePictureScreenAgain) {
  Demo demo;
  PlayedTerminal terminal;
  terminal.keys = {{EntryKey::ScreenChanged, {}}, key("q")};
  PickSession session(terminal, demo.setting(), demo.red());
  EXPECT_EQ(session.run(), PickEnd::Quit);
  ASSERT_GE(terminal.log.size(), 3u);
  EXPECT_EQ(terminal.log[1], "begin");
  EXPECT_EQ(terminal.log[2].rfind("\x1b[0m\x1b[2J", 0), 0u);
}

// Escape sequences come whole from the key decoder; one that is no key of
// the picker is dropped there (an empty key) or beeps here, and never
// changes the choice or ends the session.
TEST(PickSession, KeysThatAreNoneOfThePickersLeaveTheChoice) {
  Demo demo;
  PlayedTerminal terminal;
  const std::string shiftF2("\0\x55", 2), ctrlRight("\0\x74", 2);
  terminal.keys = {key(""), key(shiftF2), key(ctrlRight), key("q")};
  PickSession session(terminal, demo.setting(), demo.red());
  EXPECT_EQ(session.run(), PickEnd::Quit);
  EXPECT_EQ(paintCommandLine(session.picker().choice()), "huevox2-map paint red --coverage S");
}

TEST(PickSession, TheTurningMarineStepsOnlyWhileNoKeyComes) {
  Demo demo;
  PlayedTerminal terminal;
  terminal.keys = {key("t"), key("t"), key("q")};
  // After t, three waits without a key: three rotations on.
  terminal.quietWaits = 3;
  PickSession session(terminal, demo.setting(), demo.red());
  EXPECT_EQ(session.run(), PickEnd::Quit);
  EXPECT_EQ(session.picker().rotation(), 4);
  EXPECT_FALSE(session.picker().turning());
}

TEST(PickSession, EnterOnAWindowTooSmallWritesNothing) {
  Demo demo;
  PlayedTerminal terminal;
  terminal.size = {10, 40};
  terminal.keys = {key("\r"), key("q")};
  PickSession session(terminal, demo.setting(), demo.red());
  EXPECT_EQ(session.run(), PickEnd::Quit);
  ASSERT_FALSE(terminal.log.empty());
  EXPECT_NE(terminal.log.front().find("needs"), std::string::npos);
}

}  // namespace
}  // namespace huevox::mapper
