// The line editor over arbitrary key bytes, decoded into keys as the console
// decodes them. After every key the text holds at most 255 bytes and the
// cursor stands within it (or just past its end); the screen shows exactly
// the text after the prompt, and the screen's cursor stands on the editor's.
// The whole entry, fed the same keys, ends only by a line, a break or the
// end of the keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/console_codes.h"
#include "services/console.h"
#include "services/line_entry.h"

using namespace huevox;
using huevox::fuzzing::endOf;

namespace {

std::vector<std::string> keysOf(std::string_view bytes) {
  std::vector<std::string> keys;
  while (!bytes.empty()) {
    platform::DecodedKey key = platform::decodeKey(bytes, true);
    bytes.remove_prefix(key.consumed);
    keys.push_back(std::move(key.text));
  }
  return keys;
}

// A terminal screen of 25 by 80, cleared, with the cursor at the top left.
void startScreen(bool inputRedirected) {
  testing::ConsoleSetup setup;
  setup.inputRedirected = inputRedirected;
  setup.outputRedirected = false;
  setup.withScreen = true;
  testing::startFakeConsole(setup);
  clearScreen();
}

// Whether the screen shows `expected` from row 1, column 3 on (after "? ").
bool showsAfterPrompt(const std::string& expected) {
  const ConsoleState& console = consoleState();
  const std::size_t width = console.screenWidth;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t cell = 2 + i;
    if (console.screen[cell / width][cell % width] != expected[i]) return false;
  }
  return true;
}

void checkEditor(const std::vector<std::string>& keys) {
  startScreen(false);
  writeOutput("? ");
  LineEditor editor;
  EntryView view(true);
  view.show(editor, true);
  std::size_t longest = 0;
  for (const std::string& key : keys) {
    const std::string before = editor.text();
    const EditEffect effect = editor.apply(key);
    const std::string& text = editor.text();
    FUZZ_CHECK(text.size() <= kLineCapacity, "text of %zu bytes", text.size());
    FUZZ_CHECK(editor.cursor() <= text.size(), "cursor %zu in a text of %zu", editor.cursor(),
               text.size());
    if (effect == EditEffect::Enter || effect == EditEffect::Break) {
      FUZZ_CHECK(text == before, "a key that ends the entry changed the text");
      continue;
    }
    view.show(editor, true);
    // 257 cells fit the 24 rows of the window: nothing has scrolled.
    longest = std::max(longest, text.size());
    const std::string expected = text + std::string(longest - text.size(), ' ');
    FUZZ_CHECK(showsAfterPrompt(expected), "the screen does not show the text");
    const ConsoleState& console = consoleState();
    const std::size_t cell = 2 + editor.cursor();
    int row = static_cast<int>(cell / console.screenWidth) + 1;
    int column = static_cast<int>(cell % console.screenWidth) + 1;
    // Past the end of a text that fills its last row, the cursor waits one
    // past the last column, as after a written character.
    if (column == 1 && editor.cursor() == text.size()) {
      --row;
      column = console.screenWidth + 1;
    }
    FUZZ_CHECK(console.cursorRow == row && console.cursorColumn == column,
               "screen cursor %d,%d, editor cursor %zu", console.cursorRow, console.cursorColumn,
               editor.cursor());
  }
}

void checkEntry(const std::vector<std::string>& keys, bool inputRedirected) {
  startScreen(inputRedirected);
  std::size_t next = 0;
  testing::fakeConsole().setKeys([&]() -> EntryKey {
    if (next == keys.size()) return {EntryKey::EndOfInput, {}};
    return {EntryKey::Key, keys[next++]};
  });
  std::string item;
  auto end = endOf([&] { item = enterLine("Color"); });
  if (end) {
    FUZZ_CHECK(end->code == errors::kBreak ||
                   (end->code == errors::kInputPastEndOfFile && next == keys.size()),
               "the entry ended with %04X after %zu of %zu keys", end->code, next, keys.size());
  } else {
    FUZZ_CHECK(item.size() <= kLineCapacity, "an item of %zu bytes", item.size());
  }
  const ConsoleState& console = consoleState();
  FUZZ_CHECK(console.cursorRow >= 1 && console.cursorRow <= console.screenHeight &&
             console.cursorColumn >= 1 && console.cursorColumn <= console.screenWidth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> keys =
      keysOf(std::string_view(reinterpret_cast<const char*>(data), size));
  checkEditor(keys);
  checkEntry(keys, false);
  checkEntry(keys, true);
  return 0;
}
