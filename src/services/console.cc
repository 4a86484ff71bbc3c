// The console over our terminal layer. The screen is kept as a model of
// cells with its own cursor; what changes is sent to the terminal in order,
// so the terminal's cursor always stands where the model's does.
#include "services/console.h"

#include <poll.h>

#include <algorithm>

#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "services/run_end.h"

namespace huevox {
namespace {

ConsoleState g_console;
bool g_sendToTerminal = false;  // false for a test console
std::string g_screenQueue;      // bytes for the terminal, sent by flushScreen

// Line ends in a redirected input that the next read skips: after a key
// that a key wait took, any one line end (CR, LF or CR LF); after the CR
// that ended an entry (or a CR that a key wait took), an LF.
enum class Skip { Nothing, LineEnd, LineFeed };
Skip g_skip = Skip::Nothing;

// Terminal bytes taken but not yet decoded into a key.
std::string g_keyBytes;

constexpr int kEscapeWaitMs = 50;
constexpr const char* kRestoreSequence =
    "\x1b[0 q\x1b[?25h\x1b[?7h\x1b"
    "7\x1b[r\x1b"
    "8";

void queue(std::string_view bytes) {
  if (g_sendToTerminal) g_screenQueue.append(bytes);
}

std::string moveSequence(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void blankRow(int row) {
  g_console.screen[static_cast<std::size_t>(row - 1)].assign(g_console.screenWidth, ' ');
}

void setupScreen(int rows, int columns) {
  rows = std::clamp(rows, 2, 255);
  columns = std::clamp(columns, 1, 255);
  g_console.screenHeight = static_cast<std::uint8_t>(rows);
  g_console.screenWidth = static_cast<std::uint8_t>(columns);
  g_console.windowTop = 1;
  g_console.windowBottom = static_cast<std::uint8_t>(rows - 1);
  g_console.cursorRow = 1;
  g_console.cursorColumn = 1;
  g_console.screen.assign(static_cast<std::size_t>(rows), std::string(columns, ' '));
}

void scrollWindow() {
  auto& rows = g_console.screen;
  auto top = rows.begin() + (g_console.windowTop - 1);
  auto bottom = rows.begin() + g_console.windowBottom;  // one past windowBottom
  std::rotate(top, top + 1, bottom);
  blankRow(g_console.windowBottom);
}

// A byte as the terminal should show it; control bytes and bytes outside
// ASCII get a placeholder, since the terminal would act on them or take them
// for part of a multibyte character.
char glyph(unsigned char c) {
  return (c < 0x20 || c >= 0x7F) ? '?' : static_cast<char>(c);
}

void drawByte(unsigned char c, int* scrolled) {
  if (g_console.cursorColumn > g_console.screenWidth) {
    screenLineEnd(scrolled);
  } else if (g_console.cursorRow > g_console.windowBottom) {
    // Text output never writes the last row: a cursor found there stands on
    // the window's bottom.
    g_console.cursorRow = g_console.windowBottom;
    queue(moveSequence(g_console.cursorRow, g_console.cursorColumn));
  }
  g_console.screen[g_console.cursorRow - 1][g_console.cursorColumn - 1] = static_cast<char>(c);
  char shown = glyph(c);
  queue(std::string_view(&shown, 1));
  ++g_console.cursorColumn;
}

void advanceOutputColumn(std::size_t n) {
  std::size_t column = g_console.outputColumn + n;
  g_console.outputColumn = static_cast<std::uint8_t>(std::min<std::size_t>(column, 255));
}

void printText(std::string_view text, bool lineEnd) {
  const int column = g_console.outputRedirected ? g_console.outputColumn : g_console.cursorColumn;
  const int room = g_console.screenWidth - (column - 1);
  if ((text.size() >= 256 || static_cast<int>(text.size()) > room) && column != 1) {
    writeOutputLineEnd();
  }
  writeOutput(text);
  if (lineEnd) writeOutputLineEnd();
  flushScreen();
}

bool isLineEnd(unsigned char c) {
  return c == '\r' || c == '\n';
}

// The next byte of a redirected input, after the line end that is due to be
// skipped. Skipping is decided only on bytes that are read anyway.
platform::RawInput nextRedirectedByte() {
  for (;;) {
    platform::RawInput input = platform::readInput(platform::KeySource::StandardInput);
    if (input.kind != platform::RawInput::Byte) return input;
    if (g_skip == Skip::LineEnd && input.byte == '\r') {
      g_skip = Skip::LineFeed;
      continue;
    }
    if (g_skip != Skip::Nothing && input.byte == '\n') {
      g_skip = Skip::Nothing;
      continue;
    }
    g_skip = Skip::Nothing;
    return input;
  }
}

// The next key from the terminal: a key text, the empty text for a key that
// is dropped, or a break or end of input.
EntryKey nextTerminalKey() {
  for (;;) {
    if (g_keyBytes.empty()) {
      platform::RawInput input = platform::readInput(platform::KeySource::Terminal);
      if (input.kind == platform::RawInput::Break) return {EntryKey::Break, {}};
      if (input.kind != platform::RawInput::Byte) return {EntryKey::EndOfInput, {}};
      g_keyBytes.push_back(static_cast<char>(input.byte));
    }
    platform::DecodedKey key = platform::decodeKey(g_keyBytes, false);
    while (key.status == platform::DecodedKey::NeedMore) {
      platform::RawInput more = platform::readInput(platform::KeySource::Terminal, kEscapeWaitMs);
      if (more.kind == platform::RawInput::Byte) {
        g_keyBytes.push_back(static_cast<char>(more.byte));
        key = platform::decodeKey(g_keyBytes, false);
      } else {
        key = platform::decodeKey(g_keyBytes, true);
      }
    }
    g_keyBytes.erase(0, key.consumed);
    return {EntryKey::Key, std::move(key.text)};
  }
}

}  // namespace

ConsoleState& consoleState() {
  return g_console;
}

void startConsole(int argc, const char* const* argv) {
  g_console = ConsoleState{};
  for (int i = 1; i < argc; ++i) {
    if (i > 1) g_console.arguments += ' ';
    g_console.arguments += argv[i];
  }
  g_console.outputRedirected = !platform::isTerminal(1);
  g_console.inputRedirected = !platform::isTerminal(0);
  g_console.outputFd = 1;
  g_console.screenPresent = platform::openTerminal();
  int rows = 25;
  int columns = 80;
  if (g_console.screenPresent) platform::terminalSize(&rows, &columns);
  setupScreen(rows, columns);
  g_sendToTerminal = g_console.screenPresent;
  if (g_sendToTerminal) {
    platform::setTerminalRestoreSequence(kRestoreSequence);
    // Cursor hidden, wrap ours, and the last row outside the scrolling region.
    const std::string setup =
        "\x1b[?25l\x1b[?7l\x1b"
        "7\x1b[1;" +
        std::to_string(g_console.windowBottom) +
        "r\x1b"
        "8";
    platform::setTerminalSetupSequence(setup);
    queue(setup);
    flushScreen();
  }
}

void startConsoleForTest(const ConsoleSetup& setup) {
  g_console = ConsoleState{};
  g_console.inputRedirected = setup.inputRedirected;
  g_console.outputRedirected = setup.outputRedirected;
  g_console.outputFd = setup.outputFd;
  g_console.screenPresent = setup.withScreen;
  g_console.arguments = setup.arguments;
  setupScreen(setup.rows, setup.columns);
  g_sendToTerminal = false;
  g_screenQueue.clear();
  g_keyBytes.clear();
  g_skip = Skip::Nothing;
}

void printLine(std::string_view text) {
  printText(text, true);
}

void printInline(std::string_view text) {
  printText(text, false);
}

void clearScreen() {
  for (int row = 1; row <= g_console.screenHeight; ++row) blankRow(row);
  g_console.cursorRow = g_console.windowTop;
  g_console.cursorColumn = 1;
  queue("\x1b[2J" + moveSequence(g_console.windowTop, 1));
  flushScreen();
}

std::string pollKey() {
  flushScreen();
  if (g_console.inputRedirected) {
    platform::RawInput input = nextRedirectedByte();
    if (input.kind == platform::RawInput::Break) return {};
    if (input.kind != platform::RawInput::Byte) endRun(ExitStatus::NotPatched);
    if (input.byte == '\r') {
      g_skip = Skip::LineFeed;  // CR LF is one line end
    } else if (!isLineEnd(input.byte)) {
      g_skip = Skip::LineEnd;
    }
    return std::string(1, static_cast<char>(input.byte));
  }
  if (!g_console.screenPresent) endRun(ExitStatus::NotPatched);
  EntryKey key = nextTerminalKey();
  if (key.kind == EntryKey::EndOfInput) endRun(ExitStatus::NotPatched);
  return key.kind == EntryKey::Key ? key.text : std::string();
}

std::string commandTail() {
  return commandTailOf(g_console.arguments);
}

std::string commandTailOf(std::string_view arguments) {
  std::string_view tail = arguments;
  if (tail.size() > 126) tail = tail.substr(0, 126);
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string result;
  for (char c : tail.substr(start)) {
    if (c == '\r' || c == '\0') break;
    result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return result;
}

void writeOutput(std::string_view text) {
  if (g_console.outputRedirected) {
    platform::writeAll(g_console.outputFd, text);
    advanceOutputColumn(text.size());
  } else {
    screenWrite(text);
  }
}

void writeOutputLineEnd() {
  if (g_console.outputRedirected) {
    platform::writeAll(g_console.outputFd, "\r\n");
    g_console.outputColumn = 1;
  } else {
    screenLineEnd();
  }
}

void screenWrite(std::string_view text, int* scrolled) {
  if (!g_console.screenPresent) return;
  for (char c : text) drawByte(static_cast<unsigned char>(c), scrolled);
}

void screenLineEnd(int* scrolled) {
  if (!g_console.screenPresent) return;
  if (g_console.cursorRow >= g_console.windowBottom) {
    if (g_console.cursorRow > g_console.windowBottom) {
      // A cursor on the last row counts as standing on the window's bottom.
      g_console.cursorRow = g_console.windowBottom;
      queue(moveSequence(g_console.cursorRow, g_console.cursorColumn));
    }
    scrollWindow();
    if (scrolled) ++*scrolled;
  } else {
    ++g_console.cursorRow;
  }
  g_console.cursorColumn = 1;
  queue("\r\n");
}

void screenMoveTo(int row, int column) {
  if (!g_console.screenPresent) return;
  g_console.cursorRow = static_cast<std::uint8_t>(std::clamp(row, 1, int(g_console.screenHeight)));
  g_console.cursorColumn =
      static_cast<std::uint8_t>(std::clamp(column, 1, g_console.screenWidth + 1));
  queue(moveSequence(g_console.cursorRow,
                     std::min<int>(g_console.cursorColumn, g_console.screenWidth)));
}

void setCursorShape(CursorShape shape) {
  if (!g_console.screenPresent || shape == g_console.cursorShape) return;
  g_console.cursorShape = shape;
  switch (shape) {
    case CursorShape::Hidden:
      queue("\x1b[?25l");
      break;
    case CursorShape::Underline:
      queue("\x1b[4 q\x1b[?25h");
      break;
    case CursorShape::Block:
      queue("\x1b[2 q\x1b[?25h");
      break;
  }
}

void beep() {
  if (g_console.screenPresent) {
    queue("\a");
  } else if (g_console.outputRedirected && !g_console.inputRedirected) {
    platform::writeAll(g_console.outputFd, "\a");
  }
}

void flushScreen() {
  if (g_screenQueue.empty()) return;
  platform::writeTerminal(g_screenQueue);
  g_screenQueue.clear();
}

EntryKey readEntryKey() {
  flushScreen();
  if (g_console.inputRedirected) {
    platform::RawInput input = nextRedirectedByte();
    if (input.kind == platform::RawInput::Break) return {EntryKey::Break, {}};
    if (input.kind != platform::RawInput::Byte) return {EntryKey::EndOfInput, {}};
    return {EntryKey::Key, std::string(1, static_cast<char>(input.byte))};
  }
  if (!g_console.screenPresent) return {EntryKey::EndOfInput, {}};
  return nextTerminalKey();
}

void noteEntryEndedByCarriageReturn() {
  g_skip = Skip::LineFeed;
}

void runClosingStep() {
  if (g_console.inputRedirected || g_console.outputRedirected || !g_console.screenPresent) return;
  setCursorShape(CursorShape::Hidden);
  screenLineEnd();
  screenWrite(messageText(errors::kHitAnyKey));
  flushScreen();
  ::poll(nullptr, 0, 200);  // a short pause, so a key held down does not answer
  platform::flushTerminalInput();
  g_keyBytes.clear();
  // A break (SIGINT from outside) is no key: the wait goes on.
  while (platform::readInput(platform::KeySource::Terminal).kind == platform::RawInput::Break) {
  }
  screenLineEnd();
  flushScreen();
}

void stopConsole() {
  flushScreen();
  if (g_sendToTerminal) platform::restoreTerminal();
  g_sendToTerminal = false;
}

}  // namespace huevox
