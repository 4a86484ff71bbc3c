// Key input over the Windows console: key events from ReadConsoleInputW,
// turned into PC keys by console_keys.cc, and the bytes of a redirected
// standard input from ReadFile (on a thread of their own). Both waits end
// early for a break.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/console_keys.h"
#include "platform/key_input.h"
#include "platform/terminal.h"
#include "platform/terminal_win.h"

namespace huevox::platform {
namespace {

struct KeyInputState {
  std::deque<std::string> keys;  // decoded, not yet taken
  // Bytes of a redirected standard input read ahead of their use.
  unsigned char inputBuffer[4096];
  DWORD inputStart = 0;
  DWORD inputEnd = 0;
  bool inputEnded = false;
  bool resized = false;  // a window event came since the last key
};
KeyInputState g_keys;
bool g_waitedForClosingKey = false;

// A pipe cannot be waited on together with the break, so a thread of its
// own reads the redirected standard input, one block at a time, and hands
// each over through two events. The events order the accesses to the block.
struct StandardInputReader {
  HANDLE thread = nullptr;
  HANDLE ready = nullptr;  // a block (or the end) waits in `block`
  HANDLE taken = nullptr;  // the block was taken: read the next
  unsigned char block[4096];
  DWORD length = 0;  // 0: the end of the input
};
StandardInputReader g_reader;

DWORD WINAPI readStandardInputBlocks(void*) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(input, g_reader.block, sizeof g_reader.block, &n, nullptr)) n = 0;
    g_reader.length = n;
    ::SetEvent(g_reader.ready);
    if (n == 0) return 0;
    ::WaitForSingleObject(g_reader.taken, INFINITE);
  }
}

bool startReader() {
  if (g_reader.thread != nullptr) return true;
  g_reader.ready = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_reader.taken = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (g_reader.ready == nullptr || g_reader.taken == nullptr) return false;
  g_reader.thread = ::CreateThread(nullptr, 0, readStandardInputBlocks, nullptr, 0, nullptr);
  return g_reader.thread != nullptr;
}

// The character of a key in the display's code page (the OEM one, as the
// PC's), 0 for none, '?' for a character that the code page lacks (as a
// terminal's key gives on other systems). False for the first half of a
// character beyond U+FFFF, which comes in two events: its second half is
// the key.
bool displayCharacter(wchar_t unicode, unsigned char* character) {
  if (unicode < 0x80) {
    *character = static_cast<unsigned char>(unicode);
    return true;
  }
  if (unicode >= 0xD800 && unicode <= 0xDBFF) return false;
  char narrow = 0;
  BOOL lost = FALSE;
  const int n = ::WideCharToMultiByte(::GetOEMCP(), WC_NO_BEST_FIT_CHARS, &unicode, 1, &narrow, 1,
                                      nullptr, &lost);
  *character = (n != 1 || lost) ? '?' : static_cast<unsigned char>(narrow);
  return true;
}

// Queues the keys of the console's pending events; false when the console
// cannot be read.
bool readEvents(HANDLE input) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!::ReadConsoleInputW(input, records, 64, &count)) return false;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) g_keys.resized = true;
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    if (!event.bKeyDown) continue;
    ConsoleKeyPress press;
    press.virtualKey = event.wVirtualKeyCode;
    press.shift = (event.dwControlKeyState & SHIFT_PRESSED) != 0;
    press.ctrl = (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    press.alt = (event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    std::optional<std::string> key;
    if (displayCharacter(event.uChar.UnicodeChar, &press.character)) {
      key = pcKey(press);
    } else {
      key = std::string();
    }
    if (!key) continue;
    for (WORD n = 0; n < std::max<WORD>(event.wRepeatCount, 1); ++n) g_keys.keys.push_back(*key);
  }
  return true;
}

}  // namespace

bool windows::waitedForClosingKey() {
  return g_waitedForClosingKey;
}

KeyEvent readTerminalKey() {
  const HANDLE input = windows::consoleInput();
  while (g_keys.keys.empty()) {
    if (input == INVALID_HANDLE_VALUE) return {KeyEvent::EndOfInput, {}};
    HANDLE waits[2] = {input, windows::breakEvent()};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    const DWORD ready = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0 + 1) {
      if (windows::takeBreak()) return {KeyEvent::Break, {}};
      continue;
    }
    if (ready != WAIT_OBJECT_0 || !readEvents(input)) return {KeyEvent::EndOfInput, {}};
    if (g_keys.keys.empty() && std::exchange(g_keys.resized, false) && takeTerminalChange()) {
      return {KeyEvent::TerminalChanged, {}};
    }
  }
  KeyEvent key{KeyEvent::Key, std::move(g_keys.keys.front())};
  g_keys.keys.pop_front();
  return key;
}

KeyEvent readStandardInput() {
  if (g_keys.inputStart < g_keys.inputEnd) {
    if (windows::takeBreak()) return {KeyEvent::Break, {}};
    return {KeyEvent::Key,
            std::string(1, static_cast<char>(g_keys.inputBuffer[g_keys.inputStart++]))};
  }
  if (g_keys.inputEnded) return {KeyEvent::EndOfInput, {}};
  if (!startReader()) {
    g_keys.inputEnded = true;
    return {KeyEvent::EndOfInput, {}};
  }
  for (;;) {
    if (windows::takeBreak()) return {KeyEvent::Break, {}};
    HANDLE waits[2] = {g_reader.ready, windows::breakEvent()};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    const DWORD ready = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0 + 1) continue;  // the break, taken above
    if (ready != WAIT_OBJECT_0 || g_reader.length == 0) {
      g_keys.inputEnded = true;
      return {KeyEvent::EndOfInput, {}};
    }
    std::memcpy(g_keys.inputBuffer, g_reader.block, g_reader.length);
    g_keys.inputStart = 1;
    g_keys.inputEnd = g_reader.length;
    ::SetEvent(g_reader.taken);
    return {KeyEvent::Key, std::string(1, static_cast<char>(g_keys.inputBuffer[0]))};
  }
}

void discardTypedKeys() {
  const HANDLE input = windows::consoleInput();
  if (input != INVALID_HANDLE_VALUE) ::FlushConsoleInputBuffer(input);
  g_keys.keys.clear();
}

bool waitForKeyPress() {
  g_waitedForClosingKey = true;
  for (;;) {
    const KeyEvent::Kind kind = readTerminalKey().kind;
    if (kind == KeyEvent::TerminalChanged) return false;
    if (kind != KeyEvent::Break) return true;
  }
}

}  // namespace huevox::platform
