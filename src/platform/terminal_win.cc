// The terminal over the Windows console API: the screen is drawn with
// WriteConsoleW at positions set by SetConsoleCursorPosition, scrolled with
// ScrollConsoleScreenBuffer and blanked with FillConsoleOutputCharacterW;
// no escape sequence is sent, so every console host shows it alike.
//
// Console modes changed while the program runs (and put back at its end):
//   input   no line input, no echo, no processed input (Ctrl-C comes as a key
//           where the console gives it as one; the control handler takes it
//           otherwise), window events (a new size), no mouse events
//   output  processed (the bell rings), no wrapping at the end of a row: the
//           program wraps by itself
// The program's rows and columns are those of the console's window, from
// its top left cell.
//
// Key input over the Windows console: key events from ReadConsoleInputW,
// turned into PC keys by console_codes.cc, and the bytes of a redirected
// standard input from ReadFile. Both waits end early for a break. That
// input is shared with whoever reads it after the program, so the program
// takes from it only the bytes it uses, one byte a read, and only when the
// program asks for the byte: a disk file at once, a pipe or a device on a
// thread of its own. A byte is looked at without being taken (a line end
// after an answer) by a read set back in a disk file and PeekNamedPipe in
// a pipe.
//
// The breaks and ends of a Windows console program: Ctrl-C and Ctrl-Break
// reach the console control handler (on a thread of its own) and arrive as
// a break in the key input; closing the console window, logging off and
// shutting down, and crashes, give the console back before the process
// ends.
//
// Pauses over Sleep.
//
// Windows side of coloured text (terminal.h). A standard output that is a console takes
// the 24-bit colour sequences where it accepts virtual-terminal processing
// (SetConsoleMode with ENABLE_VIRTUAL_TERMINAL_PROCESSING succeeds: Windows 10
// and later) and then parses them: a console that takes the mode but shows
// the sequence ESC [ 0 m as cells (Wine's does) has its cursor moved by it,
// and counts as one without. On such a console each run is written in the
// nearest of the console's 16 colours (its own colour table, from
// GetConsoleScreenBufferInfoEx) with SetConsoleTextAttribute, and the
// attributes it had are set again after. A redirected output (GetConsoleMode
// fails) gets the sequences' bytes, as on every other system. Text reaches a
// console through WriteConsoleW, so its code page does not matter.
//
// The progress line is cleared with the console API on every console host:
// FillConsoleOutputCharacterW and FillConsoleOutputAttribute over the row,
// then SetConsoleCursorPosition to its start.
#include "platform/terminal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console_codes.h"
#include "platform/system_win.h"

// Shared by the Windows console files of this layer only (never included
// above it): the console's input handle and what the control handler and
// the key waits share, and text written to it.
namespace huevox::platform::windows {

// The console's input (CONIN$); INVALID_HANDLE_VALUE while none is open.
HANDLE consoleInput();

// Signalled while a break (Ctrl-C or Ctrl-Break) is pending, for the key
// waits; null before installSignalHandlers.
HANDLE breakEvent();
// Takes one pending break; false when none is pending.
bool takeBreak();

// Writes UTF-8 text to a console as its characters (WriteConsoleW); false
// when the console refused it.
bool writeConsole(HANDLE console, std::string_view utf8);

// Sets virtual-terminal processing on `console` (whose mode is `mode`) and
// sends it a reset of its colours; true when the console took the mode and
// the sequence moved no cursor, so that it parses sequences. Otherwise the
// mode is as it was and any cells the sequence left are blanked again.
bool showsSequences(HANDLE console, DWORD mode);

}  // namespace huevox::platform::windows

namespace huevox::platform {
namespace {

// Read by the console control handler's thread (to give the console back),
// so kept out of TerminalState: written before any handler can need them.
HANDLE g_input = INVALID_HANDLE_VALUE;
HANDLE g_output = INVALID_HANDLE_VALUE;
DWORD g_savedInputMode = 0;
DWORD g_savedOutputMode = 0;
CONSOLE_CURSOR_INFO g_savedCursor{25, TRUE};
std::atomic<bool> g_modesChanged{false};
std::atomic<bool> g_cursorChanged{false};
// Keys are read from the console, not from a redirected standard input.
std::atomic<bool> g_keysFromConsole{false};
// A picture screen was begun: the alternate screen is to be left.
std::atomic<bool> g_pictureScreen{false};
constexpr char kPictureSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
constexpr char kLeavePictureSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Everything of the console that no handler reads.
struct TerminalState {
  SHORT top = 0;  // the window's top left cell in the screen buffer
  SHORT left = 0;
  int rows = 25;
  int columns = 80;
  WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  int row = 1;  // the program's cursor, 1-based
  int column = 1;
  int windowBottom = 25;  // the last row that scrolls
  int shownRows = 0;      // the size terminalSize last gave
  int shownColumns = 0;
  CursorLook look = CursorLook::Block;
  std::string pictureQueue;  // a picture screen's sequences, not yet sent
};
TerminalState g_state;

// A byte as the console should show it; control bytes and bytes outside
// ASCII get a placeholder, as on every other system.
wchar_t glyph(unsigned char c) {
  return (c < 0x20 || c >= 0x7F) ? L'?' : static_cast<wchar_t>(c);
}

COORD cell(int row, int column) {
  return {static_cast<SHORT>(g_state.left + column - 1), static_cast<SHORT>(g_state.top + row - 1)};
}

// Reads the window's place and size.
void readWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (g_output == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(g_output, &info)) return;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (rows < 2 || columns < 1) return;
  g_state.top = info.srWindow.Top;
  g_state.left = info.srWindow.Left;
  g_state.rows = rows;
  g_state.columns = columns;
  g_state.attributes = info.wAttributes;
}

void writeCells(int row, int column, const std::wstring& text) {
  if (text.empty()) return;
  ::SetConsoleCursorPosition(g_output, cell(row, column));
  DWORD written = 0;
  ::WriteConsoleW(g_output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

HANDLE standardHandle(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::Output:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::Error:
      break;
  }
  return ::GetStdHandle(STD_ERROR_HANDLE);
}

HANDLE openConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

namespace windows {

HANDLE consoleInput() {
  return g_input;
}

}  // namespace windows

bool isTerminal(StandardStream stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(standardHandle(stream), &mode) != 0;
}

bool writeStandardOutput(std::string_view bytes) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(output, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool openTerminal() {
  if (g_output != INVALID_HANDLE_VALUE) return true;
  // The console itself, whether or not the standard handles are redirected.
  HANDLE input = openConsole(L"CONIN$");
  HANDLE output = openConsole(L"CONOUT$");
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      !::GetConsoleMode(input, &inputMode) || !::GetConsoleMode(output, &outputMode)) {
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
    return false;
  }
  g_savedInputMode = inputMode;
  g_savedOutputMode = outputMode;
  if (!::GetConsoleCursorInfo(output, &g_savedCursor)) g_savedCursor = {25, TRUE};
  DWORD standardInputMode = 0;
  g_keysFromConsole = ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &standardInputMode) != 0;
  g_input = input;
  g_output = output;
  g_state = TerminalState{};
  readWindow();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(output, &info)) {
    g_state.row = std::clamp(info.dwCursorPosition.Y - g_state.top + 1, 1, g_state.rows);
    g_state.column = std::clamp(info.dwCursorPosition.X - g_state.left + 1, 1, g_state.columns);
  }
  g_state.windowBottom = g_state.rows;
  // Quick edit (selecting with the mouse) stays as the user set it.
  // Window events tell of a new size while a key is awaited.
  const DWORD raw = ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT |
                    (inputMode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
  const bool inputSet = ::SetConsoleMode(input, raw) != 0;
  const bool outputSet = ::SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT) != 0;
  g_modesChanged = inputSet || outputSet;
  return true;
}

TerminalSize terminalSize() {
  readWindow();
  TerminalSize size;
  if (g_output != INVALID_HANDLE_VALUE) {
    size.rows = g_state.rows;
    size.columns = g_state.columns;
  }
  g_state.shownRows = size.rows;
  g_state.shownColumns = size.columns;
  return size;
}

void beginScreen(int windowBottom) {
  if (g_output == INVALID_HANDLE_VALUE) return;
  g_state.windowBottom = std::clamp(windowBottom, 1, g_state.rows);
  setCursorLook(CursorLook::Hidden);
}

void moveCursor(int row, int column) {
  g_state.row = std::clamp(row, 1, g_state.rows);
  g_state.column = std::clamp(column, 1, g_state.columns);
}

void drawText(std::string_view bytes) {
  if (g_output == INVALID_HANDLE_VALUE || bytes.empty()) return;
  const int last = g_state.columns;
  // Up to the column before the last one in one write; the last column
  // takes the last byte that reaches it, as a single cell that moves no
  // cursor, so the console never wraps or scrolls by itself.
  const auto room = static_cast<std::size_t>(std::max(0, last - g_state.column));
  std::wstring run;
  for (std::size_t i = 0; i < std::min(room, bytes.size()); ++i) {
    run.push_back(glyph(static_cast<unsigned char>(bytes[i])));
  }
  writeCells(g_state.row, g_state.column, run);
  if (bytes.size() > room) {
    const wchar_t final = glyph(static_cast<unsigned char>(bytes.back()));
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(g_output, &final, 1, cell(g_state.row, last), &written);
    g_state.column = last;
  } else {
    g_state.column += static_cast<int>(bytes.size());
  }
}

void newLine() {
  if (g_output == INVALID_HANDLE_VALUE) return;
  g_state.column = 1;
  if (g_state.row != g_state.windowBottom) {
    if (g_state.row < g_state.rows) ++g_state.row;
    return;
  }
  // Rows 2 to the window's bottom go up by one; the bottom row is blanked.
  const SHORT right = static_cast<SHORT>(g_state.left + g_state.columns - 1);
  const SHORT bottom = static_cast<SHORT>(g_state.top + g_state.windowBottom - 1);
  const SMALL_RECT window{g_state.left, g_state.top, right, bottom};
  CHAR_INFO blank;
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = g_state.attributes;
  if (g_state.windowBottom > 1) {
    const SMALL_RECT moved{g_state.left, static_cast<SHORT>(g_state.top + 1), right, bottom};
    ::ScrollConsoleScreenBuffer(g_output, &moved, &window, {g_state.left, g_state.top}, &blank);
  } else {
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(g_output, L' ', static_cast<DWORD>(g_state.columns), cell(1, 1),
                                  &written);
  }
}

void eraseScreen() {
  if (g_output == INVALID_HANDLE_VALUE) return;
  for (int row = 1; row <= g_state.rows; ++row) {
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(g_output, L' ', static_cast<DWORD>(g_state.columns), cell(row, 1),
                                  &written);
    ::FillConsoleOutputAttribute(g_output, g_state.attributes, static_cast<DWORD>(g_state.columns),
                                 cell(row, 1), &written);
  }
}

void carriageReturn() {
  g_state.column = 1;
}

void setCursorLook(CursorLook look) {
  if (g_output == INVALID_HANDLE_VALUE) return;
  CONSOLE_CURSOR_INFO cursor{g_savedCursor.dwSize, TRUE};
  switch (look) {
    case CursorLook::Hidden:
      cursor.bVisible = FALSE;
      break;
    case CursorLook::Underline:
      cursor.dwSize = 25;
      break;
    case CursorLook::Block:
      cursor.dwSize = 100;
      break;
  }
  if (::SetConsoleCursorInfo(g_output, &cursor)) g_cursorChanged = true;
  g_state.look = look;
}

void ringBell() {
  if (g_output == INVALID_HANDLE_VALUE) return;
  ::SetConsoleCursorPosition(g_output, cell(g_state.row, g_state.column));
  DWORD written = 0;
  ::WriteConsoleW(g_output, L"\a", 1, &written, nullptr);
}

void flushTerminal() {
  if (g_output == INVALID_HANDLE_VALUE) return;
  if (g_pictureScreen) {
    // The sequences place the cursor themselves.
    windows::writeConsole(g_output, g_state.pictureQueue);
    g_state.pictureQueue.clear();
    return;
  }
  ::SetConsoleCursorPosition(g_output, cell(g_state.row, g_state.column));
  // Some console hosts (Wine's on a terminal) stop placing a hidden cursor
  // after a fill or a scroll until it is shown again: show it for a moment,
  // so that it is where the program put it.
  if (g_state.look == CursorLook::Hidden) {
    CONSOLE_CURSOR_INFO cursor{g_savedCursor.dwSize, TRUE};
    ::SetConsoleCursorInfo(g_output, &cursor);
    cursor.bVisible = FALSE;
    ::SetConsoleCursorInfo(g_output, &cursor);
  }
}

bool beginPictureScreen() {
  if (g_output == INVALID_HANDLE_VALUE) return false;
  if (!g_pictureScreen) {
    DWORD mode = 0;
    if (!::GetConsoleMode(g_output, &mode) || !windows::showsSequences(g_output, mode)) {
      return false;
    }
    g_modesChanged = true;
    g_pictureScreen = true;
  }
  g_state.pictureQueue += kPictureSequence;
  return true;
}

void drawSequences(std::string_view bytes) {
  if (g_pictureScreen) g_state.pictureQueue.append(bytes);
}

// The consoles that parse the sequences (Windows 10 and later) show 24-bit
// colour.
bool terminalShowsFullColour() {
  return true;
}

// Every console host places the cursor.
bool terminalAddressesCursor() {
  return true;
}

// There is no stop on Windows; the change is a new size of the window.
bool takeTerminalChange() {
  if (g_output == INVALID_HANDLE_VALUE || g_state.shownRows == 0) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(g_output, &info)) return false;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return rows != g_state.shownRows || columns != g_state.shownColumns;
}

void restoreTerminal() {
  if (g_output == INVALID_HANDLE_VALUE) return;
  // Left while the console still parses the sequences.
  if (g_pictureScreen.exchange(false)) windows::writeConsole(g_output, kLeavePictureSequence);
  if (g_cursorChanged.exchange(false)) ::SetConsoleCursorInfo(g_output, &g_savedCursor);
  if (g_modesChanged.exchange(false)) {
    ::SetConsoleMode(g_input, g_savedInputMode);
    ::SetConsoleMode(g_output, g_savedOutputMode);
  }
  // Keys typed for the program that it never read would otherwise go to
  // the shell as its next command. A redirected input is no one's typing.
  if (g_keysFromConsole.exchange(false)) ::FlushConsoleInputBuffer(g_input);
}

namespace {

struct KeyInputState {
  std::deque<KeyEvent> keys;  // decoded, not yet taken
  // A redirected standard input that is a disk file is read here (a read
  // never waits); any other on the reader thread below. Both a byte a read.
  enum class Input { NotLookedAt, File, Stream } input = Input::NotLookedAt;
  bool inputEnded = false;
  bool resized = false;  // a window event came since the last key
};
KeyInputState g_keys;
bool g_waitedForClosingKey = false;

// A pipe cannot be waited on together with the break, so a thread of its
// own reads the redirected standard input, one byte each time one is
// wanted, and hands it over through two events. The events order the
// accesses to the byte.
struct StandardInputReader {
  HANDLE thread = nullptr;
  HANDLE wanted = nullptr;  // read the next byte
  HANDLE ready = nullptr;   // the byte (or the end) waits in `byte`
  bool asked = false;       // wanted, not yet ready
  unsigned char byte = 0;
  DWORD length = 0;  // 0: the end of the input
};
StandardInputReader g_reader;

DWORD WINAPI readStandardInputBytes(void*) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    ::WaitForSingleObject(g_reader.wanted, INFINITE);
    DWORD n = 0;
    if (!::ReadFile(input, &g_reader.byte, 1, &n, nullptr)) n = 0;
    g_reader.length = n;
    ::SetEvent(g_reader.ready);
    if (n == 0) return 0;
  }
}

bool startReader() {
  if (g_reader.thread != nullptr) return true;
  g_reader.wanted = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_reader.ready = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (g_reader.wanted == nullptr || g_reader.ready == nullptr) return false;
  g_reader.thread = ::CreateThread(nullptr, 0, readStandardInputBytes, nullptr, 0, nullptr);
  return g_reader.thread != nullptr;
}

// Looks once at what the redirected standard input is: a disk file whose
// pointer can be moved is read here, anything else on the reader thread.
bool standardInputIsFile() {
  if (g_keys.input == KeyInputState::Input::NotLookedAt) {
    g_keys.input = KeyInputState::Input::Stream;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    LARGE_INTEGER at{};
    if (::GetFileType(input) == FILE_TYPE_DISK &&
        ::SetFilePointerEx(input, LARGE_INTEGER{}, &at, FILE_CURRENT)) {
      g_keys.input = KeyInputState::Input::File;
    }
  }
  return g_keys.input == KeyInputState::Input::File;
}

KeyEvent takeByte(unsigned char byte) {
  return {KeyEvent::Key, std::string(1, static_cast<char>(byte))};
}

// The next byte of a redirected file: it never blocks, so it is read here,
// one byte a read.
KeyEvent readFileByte() {
  if (windows::takeBreak()) return {KeyEvent::Break, {}};
  if (g_keys.inputEnded) return {KeyEvent::EndOfInput, {}};
  unsigned char byte = 0;
  DWORD n = 0;
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &n, nullptr) || n == 0) {
    g_keys.inputEnded = true;
    return {KeyEvent::EndOfInput, {}};
  }
  return takeByte(byte);
}

// The next byte of a pipe or a device, read when it is wanted; a break
// while it is awaited leaves it wanted, for the next call.
KeyEvent readStreamByte() {
  if (g_keys.inputEnded) return {KeyEvent::EndOfInput, {}};
  if (!startReader()) {
    g_keys.inputEnded = true;
    return {KeyEvent::EndOfInput, {}};
  }
  for (;;) {
    if (windows::takeBreak()) return {KeyEvent::Break, {}};
    if (!g_reader.asked) {
      g_reader.asked = true;
      ::SetEvent(g_reader.wanted);
    }
    HANDLE waits[2] = {g_reader.ready, windows::breakEvent()};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    const DWORD ready = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0 + 1) continue;  // the break, taken above
    g_reader.asked = false;
    if (ready != WAIT_OBJECT_0 || g_reader.length == 0) {
      g_keys.inputEnded = true;
      return {KeyEvent::EndOfInput, {}};
    }
    return takeByte(g_reader.byte);
  }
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
    // Shift with a key whose PC code is the plain key's (the arrows).
    const bool shifted = press.shift && !press.ctrl && !press.alt && key->size() == 2 &&
                         (*key)[0] == '\0' && press.character == 0;
    for (WORD n = 0; n < std::max<WORD>(event.wRepeatCount, 1); ++n) {
      g_keys.keys.push_back({KeyEvent::Key, *key, shifted});
    }
  }
  return true;
}

}  // namespace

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
  KeyEvent key = std::move(g_keys.keys.front());
  g_keys.keys.pop_front();
  return key;
}

bool terminalInputWithin(int milliseconds) {
  const HANDLE input = windows::consoleInput();
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  while (g_keys.keys.empty() && !g_keys.resized) {
    if (input == INVALID_HANDLE_VALUE) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    HANDLE waits[2] = {input, windows::breakEvent()};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    const DWORD ready =
        ::WaitForMultipleObjects(count, waits, FALSE, static_cast<DWORD>(deadline - now));
    if (ready == WAIT_TIMEOUT) return false;
    // Events that are no key (the focus, the mouse) are read and waited past.
    if (ready != WAIT_OBJECT_0 || !readEvents(input)) return true;
  }
  return true;
}

KeyEvent readStandardInput() {
  return standardInputIsFile() ? readFileByte() : readStreamByte();
}

std::optional<char> peekStandardInput() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  unsigned char byte = 0;
  DWORD n = 0;
  if (standardInputIsFile()) {
    if (g_keys.inputEnded || !::ReadFile(input, &byte, 1, &n, nullptr) || n != 1) {
      return std::nullopt;
    }
    LARGE_INTEGER back{};
    back.QuadPart = -1;
    ::SetFilePointerEx(input, back, nullptr, FILE_CURRENT);
    return static_cast<char>(byte);
  }
  // The reader thread is idle here: a byte is peeked only after one was
  // handed over, before the next is wanted.
  if (g_keys.inputEnded || g_reader.asked || ::GetFileType(input) != FILE_TYPE_PIPE) {
    return std::nullopt;
  }
  // (Wine cannot look into a Unix pipe: ERROR_NOT_SUPPORTED, nothing there.)
  if (!::PeekNamedPipe(input, &byte, 1, &n, nullptr, nullptr) || n != 1) return std::nullopt;
  return static_cast<char>(byte);
}

void leaveStandardInput() {
  // A byte wanted when a break ended the run is not to be taken after all.
  if (g_reader.thread != nullptr) ::CancelSynchronousIo(g_reader.thread);
}

void discardTypedKeys() {
  const HANDLE input = windows::consoleInput();
  if (input != INVALID_HANDLE_VALUE) ::FlushConsoleInputBuffer(input);
  g_keys.keys.clear();
}

bool windows::waitedForClosingKey() {
  return g_waitedForClosingKey;
}

bool waitForKeyPress() {
  g_waitedForClosingKey = true;
  for (;;) {
    const KeyEvent::Kind kind = readTerminalKey().kind;
    if (kind == KeyEvent::TerminalChanged) return false;
    if (kind != KeyEvent::Break) return true;
  }
}

namespace {

// Shared with the control handler's thread: set once before the handler is
// installed, or atomic.
HANDLE g_breakEvent = nullptr;  // manual reset: set while breaks are pending
std::atomic<int> g_pendingBreaks{0};

BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_pendingBreaks.fetch_add(1);
      ::SetEvent(g_breakEvent);
      return TRUE;
    default:
      // The process ends when this returns.
      restoreTerminal();
      leaveStandardInput();
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreTerminal();
  leaveStandardInput();
  return EXCEPTION_CONTINUE_SEARCH;
}

void onTerminate() {
  restoreTerminal();
  leaveStandardInput();
  std::abort();
}

}  // namespace

namespace windows {

HANDLE breakEvent() {
  return g_breakEvent;
}

bool takeBreak() {
  int pending = g_pendingBreaks.load();
  while (pending > 0) {
    if (g_pendingBreaks.compare_exchange_weak(pending, pending - 1)) {
      if (pending == 1) {
        ::ResetEvent(g_breakEvent);
        // A break that came in meanwhile keeps the event set.
        if (g_pendingBreaks.load() > 0) ::SetEvent(g_breakEvent);
      }
      return true;
    }
  }
  return false;
}

}  // namespace windows

void installSignalHandlers() {
  if (g_breakEvent == nullptr) g_breakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onControl, TRUE);
  ::SetUnhandledExceptionFilter(onCrash);
  std::set_terminate(onTerminate);
}

// A console program has no job-control stop.
void stopProcess() {}

void pauseMilliseconds(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

namespace {

// The console's attributes now and its 16 colours (the classic ones where
// it does not tell them).
void readConsoleColours(HANDLE console, WORD& attributes, ConsoleColours& colours) {
  colours = kClassicConsoleColours;
  attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  CONSOLE_SCREEN_BUFFER_INFOEX extended{};
  extended.cbSize = sizeof extended;
  if (::GetConsoleScreenBufferInfoEx(console, &extended)) {
    attributes = extended.wAttributes;
    ConsoleColours told;
    for (std::size_t i = 0; i < told.size(); ++i) {
      const COLORREF colour = extended.ColorTable[i];
      told[i] = Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    }
    colours = toldOrClassicColours(told);
    return;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(console, &info)) attributes = info.wAttributes;
}

}  // namespace

namespace windows {

bool showsSequences(HANDLE console, DWORD mode) {
  if (!::SetConsoleMode(console,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO before;
  CONSOLE_SCREEN_BUFFER_INFO after;
  if (::GetConsoleScreenBufferInfo(console, &before)) {
    windows::writeConsole(console, "\x1b[0m");
    if (::GetConsoleScreenBufferInfo(console, &after)) {
      const COORD from = before.dwCursorPosition;
      const COORD to = after.dwCursorPosition;
      if (from.X == to.X && from.Y == to.Y) return true;
      const long cells = (static_cast<long>(to.Y) - from.Y) * before.dwSize.X + to.X - from.X;
      if (cells > 0) {
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(cells), from, &done);
        ::FillConsoleOutputAttribute(console, before.wAttributes, static_cast<DWORD>(cells), from,
                                     &done);
      }
      ::SetConsoleCursorPosition(console, from);
    }
  }
  ::SetConsoleMode(console, mode);
  return false;
}

}  // namespace windows

void writeColourSequences(std::string_view bytes) {
  std::fflush(stdout);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(output, &mode)) {
    const std::string text = withoutColourSequences(bytes);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  if (const char* noColour = std::getenv("NO_COLOR"); noColour != nullptr && *noColour != '\0') {
    windows::writeConsole(output, withoutColourSequences(bytes));
    return;
  }
  if (windows::showsSequences(output, mode)) {
    windows::writeConsole(output, bytes);
    ::SetConsoleMode(output, mode);
    return;
  }
  WORD defaults = 0;
  ConsoleColours colours;
  readConsoleColours(output, defaults, colours);
  for (const AttributeRun& run : attributeRuns(bytes, defaults, colours)) {
    ::SetConsoleTextAttribute(output, run.attributes);
    windows::writeConsole(output, run.text);
  }
  ::SetConsoleTextAttribute(output, defaults);
}

void writeProgressLine(std::string_view text) {
  std::fputc('\r', stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void clearProgressLine() {
  std::fflush(stderr);
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(error, &info)) return;
  const COORD start{0, info.dwCursorPosition.Y};
  const auto width = static_cast<DWORD>(std::max<SHORT>(info.dwSize.X, 0));
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(error, L' ', width, start, &done);
  ::FillConsoleOutputAttribute(error, info.wAttributes, width, start, &done);
  ::SetConsoleCursorPosition(error, start);
}

}  // namespace huevox::platform
