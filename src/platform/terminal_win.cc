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
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/terminal.h"
#include "platform/terminal_win.h"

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

}  // namespace huevox::platform
