// The screen model and its drawing on the terminal.
#include "services/screen.h"

#include <algorithm>

#include "platform/terminal.h"
#include "services/console_internal.h"

namespace huevox {
namespace {

ConsoleState& console() {
  return console_internal::state();
}

void blankRow(int row) {
  console().screen[static_cast<std::size_t>(row - 1)].assign(console().screenWidth, ' ');
}

void moveTerminalCursor(int row, int column) {
  if (console().drawOnTerminal) platform::moveCursor(row, column);
}

void scrollWindow() {
  auto& rows = console().screen;
  auto top = rows.begin() + (console().windowTop - 1);
  auto bottom = rows.begin() + console().windowBottom;  // one past windowBottom
  std::rotate(top, top + 1, bottom);
  blankRow(console().windowBottom);
}

// Text output never writes the last row: a cursor found below the window
// stands on the window's bottom.
void intoWindow() {
  ConsoleState& c = console();
  if (c.cursorRow <= c.windowBottom) return;
  c.cursorRow = c.windowBottom;
  moveTerminalCursor(c.cursorRow, c.cursorColumn);
}

void drawByte(unsigned char byte, int* scrolled) {
  ConsoleState& c = console();
  if (c.cursorColumn > c.screenWidth) {
    screenLineEnd(scrolled);
  } else {
    intoWindow();
  }
  c.screen[c.cursorRow - 1][c.cursorColumn - 1] = static_cast<char>(byte);
  if (c.drawOnTerminal) {
    const char cell = static_cast<char>(byte);
    platform::drawText(std::string_view(&cell, 1));
  }
  ++c.cursorColumn;
}

}  // namespace

void resetScreenModel(ConsoleState& state, int rows, int columns) {
  rows = std::clamp(rows, 2, 255);
  columns = std::clamp(columns, 1, 255);
  state.screenHeight = static_cast<std::uint8_t>(rows);
  state.screenWidth = static_cast<std::uint8_t>(columns);
  state.windowTop = 1;
  state.windowBottom = static_cast<std::uint8_t>(rows - 1);
  state.cursorRow = 1;
  state.cursorColumn = 1;
  state.screen.assign(static_cast<std::size_t>(rows), std::string(columns, ' '));
}

void screenWrite(std::string_view text, int* scrolled) {
  if (!console().screenPresent) return;
  for (char c : text) drawByte(static_cast<unsigned char>(c), scrolled);
}

void screenLineEnd(int* scrolled) {
  ConsoleState& c = console();
  if (!c.screenPresent) return;
  if (c.cursorRow >= c.windowBottom) {
    intoWindow();
    scrollWindow();
    if (scrolled) ++*scrolled;
  } else {
    ++c.cursorRow;
  }
  c.cursorColumn = 1;
  if (c.drawOnTerminal) platform::newLine();
}

void screenMoveTo(int row, int column) {
  ConsoleState& c = console();
  if (!c.screenPresent) return;
  c.cursorRow = static_cast<std::uint8_t>(std::clamp(row, 1, int(c.screenHeight)));
  c.cursorColumn = static_cast<std::uint8_t>(std::clamp(column, 1, c.screenWidth + 1));
  // The terminal's cursor cannot stand past the last column; it waits on it.
  moveTerminalCursor(c.cursorRow, std::min<int>(c.cursorColumn, c.screenWidth));
}

void screenClear() {
  ConsoleState& c = console();
  for (int row = 1; row <= c.screenHeight; ++row) blankRow(row);
  c.cursorRow = c.windowTop;
  c.cursorColumn = 1;
  if (c.drawOnTerminal) {
    platform::eraseScreen();
    platform::moveCursor(c.windowTop, 1);
  }
}

void setCursorShape(CursorShape shape) {
  ConsoleState& c = console();
  if (!c.screenPresent || shape == c.cursorShape) return;
  c.cursorShape = shape;
  if (!c.drawOnTerminal) return;
  switch (shape) {
    case CursorShape::Hidden:
      platform::setCursorLook(platform::CursorLook::Hidden);
      break;
    case CursorShape::Underline:
      platform::setCursorLook(platform::CursorLook::Underline);
      break;
    case CursorShape::Block:
      platform::setCursorLook(platform::CursorLook::Block);
      break;
  }
}

void screenBeep() {
  if (console().drawOnTerminal) platform::ringBell();
}

void flushScreen() {
  if (console().drawOnTerminal) platform::flushTerminal();
}

}  // namespace huevox
